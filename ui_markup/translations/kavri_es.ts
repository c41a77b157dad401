<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Acerca de RarorUvud</translation>
    </message>
    <message>
        <source>版本 %1 · %2</source>
        <translation>Versión %1 · %2</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>版本 {0}</source>
        <translation>Versión {0}</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>La herramienta más rápida para transferir archivos</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Sitio web oficial</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>Cerrar el cuadro Acerca de.</translation>
    </message>
</context>
<context>
    <name>AccentNames</name>
    <message>
        <source>雾蓝</source>
        <translation>Azul brumoso</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>Púrpura brumoso</translation>
    </message>
    <message>
        <source>陶土橙</source>
        <translation>Naranja terracota</translation>
    </message>
    <message>
        <source>雾玫</source>
        <translation>Rosa polvorienta</translation>
    </message>
    <message>
        <source>松绿</source>
        <translation>Verde pino</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>Amarillo mostaza</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>Marrón café</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>Gris pizarra</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>Rosa polvoriento</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>Verde azulado</translation>
    </message>
</context>
<context>
    <name>AddDeviceButton</name>
    <message>
        <source>添加常用设备</source>
        <translation>Agregar dispositivo favorito</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>Agregar dispositivo remoto</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>Agregar dispositivo favorito</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>Introduce el código de identidad de 10 caracteres, verifícalo y elige un nombre.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>Código de identidad de 10 caracteres</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>Ingrese el código de identidad de 10 caracteres compartido desde la Configuración del otro dispositivo.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>Cancelar agregar un dispositivo remoto.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>Verifique y continúe</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Agregando…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>Verifique la identidad del dispositivo, luego elija un nombre para agregarlo a favoritos.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>Ajustes avanzados</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>Enlaces relacionados</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>0 elementos · unos 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>0 solicitudes pendientes · 0 transferencias en curso</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>0 entradas de historial: 0 enviadas, 0 recibidas</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>El nombre del dispositivo permite que otros dispositivos lo reconozcan.</translation>
    </message>
    <message>
        <source>RarorUvud</source>
        <translation>RarorUvud</translation>
    </message>
</context>
<context>
    <name>AppearanceCard</name>
    <message>
        <source>跟随系统语言</source>
        <translation>Usar el idioma del sistema</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chino simplificado</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>한국어</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>强调色已更新。</source>
        <translation>Color de acento actualizado.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>Notificaciones y apariencia</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>Avisos de finalización</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>Muestra una notificación del sistema al terminar una transferencia</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>Elige si se muestra una notificación del sistema al terminar una transferencia.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>Elige tema claro, oscuro o del sistema</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>Cambia al tema claro.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>Se usa el tema claro.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>Cambia al tema oscuro.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>Se usa el tema oscuro.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>Sigue el tema del sistema.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>El tema sigue la apariencia del sistema.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>Color de acento</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>Elige el color de acento de la app.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>Elige el idioma de la app</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>Los avisos de transferencias completadas están activados.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>Los avisos de transferencias completadas están desactivados.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Pegar</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>Al cerrar la ventana</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>Elige si al cerrar la ventana RarorUvud se cierra o queda en la bandeja.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Ocultar en la bandeja</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>Salir de RarorUvud cuando se cierra la ventana.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>Mantener RarorUvud ejecutándose en la bandeja del sistema cuando se cierra la ventana.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>Cerrar este receptor de código de emparejamiento.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>No se puede conectar con el servidor. Comprueba la red o inténtalo más tarde</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>El servidor principal tiene un fallo temporal y se está reparando. Se cambió automáticamente al servidor de respaldo; el envío y la recepción funcionan, pero algunas funciones pueden verse afectadas o ir con retraso</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>Crear</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Crear un código de emparejamiento temporal para enviar.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Puedes tener hasta {0} códigos a la vez. Cierra un código existente o cancela una transferencia en espera.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>Confirmar desanclar</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>Mantener este dispositivo favorito.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>Confirmar la eliminación de este dispositivo de favoritos.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>Eliminar filtro personalizado</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>Seleccione este dispositivo mientras está en línea. Los dispositivos sin conexión permanecen en favoritos.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>Más acciones del dispositivo</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>Cambiar nombre del dispositivo</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>Desanclar este dispositivo</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>Elija un nombre fácil de reconocer para este dispositivo.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Nombre del dispositivo</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>Ingrese un nombre de dispositivo.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>Cancelar la edición del nombre del dispositivo.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>Guardar el nombre del dispositivo.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>Sin tareas de transferencia.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>Introduce el código de identidad de 10 caracteres, verifícalo y ponle un nombre.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Imagen</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>Contenido de texto</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>Varios archivos</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Archivo</translation>
    </message>
</context>
<context>
    <name>FolderFilterCard</name>
    <message>
        <source>文件夹过滤规则集</source>
        <translation>Conjuntos de reglas de filtro de carpetas</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>Guarda filtros habituales y aplícalos al añadir carpetas.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>Los filtros personalizados se guardan solos al editarlos.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>Los filtros integrados también se pueden editar; los cambios se guardan en el filtro elegido.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>Carpetas excluidas</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>Por ejemplo: bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>Extensiones excluidas</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>Por ejemplo: .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>Reglas avanzadas</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>Nombre del filtro personalizado</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>Guardar como filtro nuevo</translation>
    </message>
</context>
<context>
    <name>FolderFilterChooser</name>
    <message>
        <source>过滤</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Administrar</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>Sin tareas</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>{0} tareas</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>{0} tarea</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>Abre la ventana de tareas de transferencia.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>Descargar RarorUvud</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>Elige tu plataforma para ir a su página de descarga.</translation>
    </message>
    <message>
        <source>PC 版</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Linux 版</source>
        <translation>Linux</translation>
    </message>
    <message>
        <source>macOS 版</source>
        <translation>macOS</translation>
    </message>
    <message>
        <source>Android 版</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>iPad / iPhone 版</source>
        <translation>iPad / iPhone</translation>
    </message>
</context>
<context>
    <name>HelpNetworkExplanation</name>
    <message>
        <source>P2P 优先，传输路径更短</source>
        <translation>P2P primero para una ruta de transferencia más corta</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>Los dispositivos se conectan directamente cuando es posible, lo que reduce la latencia del relé.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>Emisor</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>P2P directo primero</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>Receptor</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>Si la conexión directa no es posible, se usa automáticamente un relé disponible de baja latencia.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>Puedes añadir relés propios en Ajustes para mejorar las transferencias en redes concretas.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>Cifrado de extremo a extremo del contenido</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>Archivos, textos e imágenes viajan por una conexión cifrada de extremo a extremo.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>El contenido se cifra en el dispositivo emisor y solo el dispositivo receptor puede descifrarlo.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>Los relés solo reenvían datos cifrados y no pueden leer el contenido de los archivos.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Elige un método de conexión según tu conexión de red con la otra persona.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>Por qué las transferencias son rápidas y seguras</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud elige la ruta de transferencia y cifra el contenido de los archivos en tránsito.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>Flujo: elige el contenido → la otra persona aprueba → empieza la transferencia</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transferir entre tus propios dispositivos</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transferir con un compañero en tu red local</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transferir entre tus propios dispositivos</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>Móvil y PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>En la misma LAN, elige dispositivos cercanos; añade los remotos a favoritos.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>Abre RarorUvud en ambos dispositivos.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>Misma red local: elige un dispositivo cercano en la página Enviar.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>Dispositivo favorito: añade a la otra persona una vez y después selecciónala directamente.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>Mismos pasos en móviles y PC. La transferencia empieza tras la aprobación.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transferir con un compañero en tu red local</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>Dispositivos cercanos</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>Para transferencias rápidas con compañeros en la misma red de la oficina.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>Conecta ambos dispositivos a la misma red local.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>En el dispositivo receptor, activa «Permitir que las personas cercanas me encuentren» en Ajustes.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>Actualiza la lista de dispositivos cercanos, elige el de tu compañero y envía.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>La otra persona puede revisar la solicitud y aprobarla o rechazarla.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>Transferir con alguien a distancia</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>Dispositivos favoritos</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>Usa un código de emparejamiento una vez o guarda un favorito para transferencias frecuentes.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>Transferencia puntual: quien envía crea un código y la otra persona lo introduce en la página Recibir.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>Para transferencias frecuentes: ambos comparten su código de identidad desde Ajustes.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>En la página Enviar, añade y verifica a la otra persona como dispositivo favorito.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>Después, selecciona el favorito directamente; para enviar en ambos sentidos, añadíos mutuamente.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>Copiar contenido de texto</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>¿Borrar todo el historial?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>¿Eliminar las entradas del historial seleccionadas?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>Se borrarán {} registros. Los archivos transferidos seguirán en el dispositivo.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>Se borrará {} registro. Los archivos transferidos seguirán en el dispositivo.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>Cancelar la eliminación de entradas del historial.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Borrar todo</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>Confirmar la eliminación de las entradas del historial de este dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>No se encontró historial de transferencias</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>Prueba a cambiar los filtros o a borrar la búsqueda.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>Contraer detalles de transferencia</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>Ampliar detalles de transferencia</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Haga doble clic para abrir este archivo o carpeta.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>Todo</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>Mostrar todas las entradas del historial.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>Enviados por mí</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>Mostrar solo las transferencias enviadas.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>Recibidos por mí</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>Mostrar solo las transferencias recibidas.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Haga clic para ampliar la vista previa de la imagen.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Administrar</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>Salir de la gestión del historial.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>Seleccionar entradas del historial para eliminarlas.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>Deseleccionar todo</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>Seleccionar todos los resultados</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>Deseleccionar las entradas de los resultados actuales.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>Seleccionar todas las entradas que coinciden con el filtro y la búsqueda actuales.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>Eliminar selección ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>Eliminar las entradas del historial seleccionadas.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Borrar todo</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>Borrar todas las entradas del historial guardadas en este dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>Historial de transferencias</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>Consulta las transferencias enviadas y recibidas por fecha</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>Reintentar esta transferencia.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>Mostrar este archivo o carpeta en el gestor de archivos</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>Buscar en el historial</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>Buscar en el historial por nombre, detalles o nombre del dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>Deseleccionar esta entrada del historial.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>Seleccionar esta entrada del historial.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>Contenido de texto de solo lectura de esta transferencia.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>Mi código de identidad</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>Comparta este código de identidad para que la otra persona pueda verificarlo y agregarlo a sus favoritos.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>Copiar código de identidad</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>Empezando…</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>Copiar este código de identidad para que la otra persona pueda agregar este dispositivo.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>Vista previa de la imagen</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Imagen anterior</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Imagen siguiente</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>Cerrar la vista previa de la imagen.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copiar al portapapeles</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Guardar en archivo</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>Solicitud de transferencia entrante</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{} quiere enviarte contenido. ¿Quiere aceptar?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>Resumen de solicitud</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Cancelar o rechazar esta solicitud de recepción.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Aceptar la solicitud y comenzar a recibir archivos.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>El modo Solo LAN se conecta mediante la detección de dispositivos y no usa códigos de identidad.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Pegar</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>Los dispositivos favoritos remotos te evitan escribir una y otra vez códigos de emparejamiento temporales.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Seleccione un dispositivo</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>Identidad de recepción remota borrada</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>Este código de identidad está vinculado a otro equipo. Se restablecieron el nombre del dispositivo, el ID de LAN y la clave de recepción; se borraron el código y el token anteriores. Registra y comparte un código nuevo. Puede que los contactos deban confirmar este dispositivo otra vez.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>Registrar más tarde una nueva identidad de recepción remota.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>Registrar un código nuevo</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>Generar un código de identidad nuevo y reiniciar el servicio de recepción remota.</translation>
    </message>
</context>
<context>
    <name>NavigationRail</name>
    <message>
        <source>Kavri</source>
        <translation>Kavri</translation>
    </message>
    <message>
        <source>Zori</source>
        <translation>Zori</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>Elige texto, archivos o carpetas para enviar.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Recibir</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>Revisa y gestiona las solicitudes de recepción y sigue el progreso.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>Consulta los envíos y recepciones anteriores.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>Consulta los escenarios de transferencia y los pasos a seguir.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>Configura el nombre del dispositivo, la carpeta de recepción y el aspecto.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>El nombre del dispositivo permite que otros dispositivos lo reconozcan.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>La herramienta más rápida para transferir archivos</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>Versión {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Acerca de RarorUvud</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>Buscando dispositivos cercanos…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>No se encontraron dispositivos cercanos</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>Comprueba que los dispositivos estén en la misma red</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>Comprobando</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>No se puede conectar</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>Red y conexión</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>Estado de la red</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>Servidor principal</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Servidor de respaldo</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>Detección de dispositivos en la LAN</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>Activado</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Modo de conexión</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Elige el modo de conexión según cómo se conecta tu red con la de la otra persona.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automático (recomendado)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>Directo si es posible; relé si hace falta</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>Solo LAN</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>Solo detecta y conecta dispositivos de la misma LAN</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>Solo directo</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>Permite conexiones remotas directas sin relés</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>Tráfico de relé</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>Tarea actual</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>Este mes</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>Servidores de relé propios</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>En modo automático, los servidores propios se suman a los relés predeterminados y se usan para enviar y recibir.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>Introduce la URL de un servidor de relé</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Añadir</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>Cerrar este mensaje.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>Abrir la ubicación de los archivos o carpetas de esta tarea.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>En espera</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Crear un código de emparejamiento temporal para enviar.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Puedes tener hasta {0} códigos a la vez. Cierra un código existente o cancela una transferencia en espera.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Haga clic para ampliar la vista previa de la imagen.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>Patrones comodín</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>Por ejemplo: *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>* coincide con un nivel; ** puede abarcar varios niveles de carpetas.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Cancelar esta tarea de recepción de código de emparejamiento.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>¿Salir de RarorUvud?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>Salir de la aplicación cancelará todas las tareas en progreso.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>Seguir usando RarorUvud</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>Regrese a la aplicación y continúe con las tareas actuales.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>Salir y cancelar tareas</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>Cancele las tareas en curso y salga de la aplicación.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>Recibir</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>Carpeta de recepción</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>Los archivos recibidos se guardan aquí</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>Elija la carpeta para los archivos recibidos.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>Elige dónde se guardan los archivos recibidos.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>Abre la carpeta de recepción actual en el gestor de archivos.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>Abre la carpeta de recepción actual.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>Aceptar automáticamente</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>Acepta las solicitudes de transferencia sin preguntar</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>Si está activado, las solicitudes de transferencia entrantes se aceptan automáticamente.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>La aceptación automática está activada.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>La aceptación automática está desactivada.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>Ingrese el código de emparejamiento del remitente para recibir archivos.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Recibir</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>Recepción de LAN</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>La recepción de LAN se está ejecutando en este dispositivo</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>La recepción de LAN aún no se ha iniciado en este dispositivo</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>Recibir con un código de emparejamiento</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>Tras emparejar, espera una solicitud y revisa el resumen antes de aceptarla.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>Solicitudes pendientes · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>Último texto recibido</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>Aún no hay tareas. Las solicitudes que necesitan su aprobación aparecerán aquí.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>Recibir con un código de emparejamiento</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>Ingrese el código de emparejamiento de 6 a 8 caracteres del remitente usando A–Z y 0–9 únicamente.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>Código de emparejamiento de 6 a 8 caracteres</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>Ingrese de 6 a 8 letras de la A a la Z o dígitos del 0 al 9. Las letras minúsculas se convierten a mayúsculas.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>Cancelar la recepción con un código de emparejamiento.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>Conéctese con el remitente y espere una solicitud de recepción.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>Actualizar dispositivos</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>Actualice la lista de dispositivos cercanos.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>Eliminar este servidor de retransmisión</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation> quiere enviarte</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Cancelar o rechazar esta solicitud de recepción.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Aceptar la solicitud y comenzar a recibir archivos.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Cancelar esta tarea de recepción de código de emparejamiento.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>Restaurar valores integrados</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>Modificado</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>Guardando temporalmente…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>Enviar al almacenamiento temporal</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>Internet no disponible, pero aún puedes enviar a dispositivos cercanos por la red local.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>Añade primero el contenido que quieres enviar.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Se cifra en el servidor; el destinatario podrá recogerlo cuando esté conectado</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>Enviar {0} B de texto, {1} imágenes, {2} archivos y {3} carpetas a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>Enviar {0} B de texto, {1} imagen, {2} archivos y {3} carpetas a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>Enviar {0} B de texto, {1} imágenes, {2} archivo y {3} carpetas a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>Enviar {0} B de texto, {1} imágenes, {2} archivos y {3} carpeta a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>Enviar {0} B de texto, {1} imagen, {2} archivo y {3} carpetas a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>Enviar {0} B de texto, {1} imagen, {2} archivos y {3} carpeta a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>Enviar {0} B de texto, {1} imágenes, {2} archivo y {3} carpeta a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>Enviar {0} B de texto, {1} imagen, {2} archivo y {3} carpeta a {4}</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Seleccione un dispositivo</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Acción</translation>
    </message>
</context>
<context>
    <name>SendContentPanel</name>
    <message>
        <source>内容</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>Texto (opcional)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>Texto {0} B, {1} imágenes</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>Texto {0} B, {1} imagen</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>Datos del texto: {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>Ingrese el texto para enviar...</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>Suelta los archivos aquí o usa los botones de abajo</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Agregar archivos</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Agregar carpeta</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>También puedes soltar archivos en esta lista</translation>
    </message>
</context>
<context>
    <name>SendDevicePanel</name>
    <message>
        <source>设备</source>
        <translation>Dispositivo</translation>
    </message>
    <message>
        <source>还没选择设备</source>
        <translation>Aún no hay un dispositivo seleccionado</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>Favoritos ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>Cercanos ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>Código de vinculación</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Haga doble clic para abrir este archivo o carpeta.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>Eliminar este elemento de la lista de envío.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>Enviar directamente</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>Transferencia entre pares; el destinatario lo recibe al instante</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>Enviar al almacenamiento temporal</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Se cifra en el servidor; el destinatario podrá recogerlo cuando esté conectado</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>Elegir cómo enviar</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>Enviar</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>¿Primera vez?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>Sigue estos 3 pasos para enviar archivos:</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① Elige qué enviar</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② Elige destinatario</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ Enviar</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>En uso</translation>
    </message>
</context>
<context>
    <name>SettingsDeviceCard</name>
    <message>
        <source>设备</source>
        <translation>Dispositivo</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Nombre del dispositivo</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>Nombre que ven otros dispositivos</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>El nombre del dispositivo permite que otros dispositivos lo reconozcan.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>Define el nombre con el que otros dispositivos ven este.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>Confirmar el nombre del dispositivo</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>Permitir que me encuentren cerca</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>Permite que los dispositivos RarorUvud de la misma red local encuentren este</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>Si está activado, los dispositivos cercanos pueden encontrar este en la LAN. Desactivado, sigue encontrando a otros.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>Usar la detección mejorada de dispositivos</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>Puede mejorar la detección en la LAN (requiere permiso de administrador).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>Comprueba el cortafuegos al activarse; solo pide permiso de administrador si hace falta.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>La detección en la LAN está activada.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>La detección en la LAN está desactivada.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>La detección mejorada de dispositivos está activada.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>La detección mejorada de dispositivos está desactivada.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>Gestiona los datos del dispositivo, las preferencias de recepción y la apariencia</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>Pulsa la flecha para enviar archivos al almacenamiento temporal. El destinatario podrá recogerlos cuando se conecte.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>Cancelar esta transferencia saliente.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>Cancelar esta transferencia entrante.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} de {0} archivos completos · {2} restantes</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} de {0} archivo completo · {2} restantes</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} de {0} archivos completos · {2} restante</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} de {0} archivo completo · {2} restante</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} de {0} elementos completos · {2} restantes</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} de {0} elemento completo · {2} restantes</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} de {0} elementos completos · {2} restante</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} de {0} elemento completo · {2} restante</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>Contraer detalles de transferencia</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>Ampliar detalles de transferencia</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>Elementos completados</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>Elementos fallidos</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Cancelando</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>Elementos cancelados</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>Rechazadas por el receptor</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>Enviando</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>Recibiendo</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>Dirección saliente: se envían datos desde este dispositivo.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>Dirección entrante: este dispositivo está recibiendo datos.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>Registros de transferencia</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>La configuración se conserva para el próximo inicio. Las transferencias continúan.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>El registro de transferencia está activado.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>El registro de transferencia está desactivado.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>Enviar al almacenamiento temporal</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>Conexión directa P2P: transferencia directa entre dispositivos.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>Transferencia por retransmisión: enrutado a través de un servidor de retransmisión.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>Método de transferencia desconocido: no se guardó ningún método de conexión.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>Estado de la transferencia: completa.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>Estado de transferencia: falló.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>Estado de transferencia: en curso.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>Estado de la transferencia: esperando.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>Tareas de transferencia</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>Transferencias en curso · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>Ocultar la ventana de tareas de transferencia.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Buscando actualizaciones…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>Ver e instalar la actualización disponible.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>Buscar actualizaciones disponibles.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>Reiniciar e instalar</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>Descargando…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Descargar de nuevo</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>Actualización lista</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Actualización disponible</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>Hay una actualización de RarorUvud disponible</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>Cerrar la ventana de actualización</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>Obtén las últimas funciones y correcciones. Tras la descarga, reinicia para instalar.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Versión actual</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>Última versión</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>Detalles del paquete</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>Tamaño de la descarga: {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>Suma de comprobación SHA-256</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>La descarga se comprobará con su tamaño y su suma SHA-256. Reinicia la aplicación para instalarla.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>Instalar la actualización más tarde.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>Cerrar y reiniciar RarorUvud para terminar la instalación.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>Descargar y verificar la última versión para esta plataforma.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>Esta copia de RarorUvud se instaló como paquete y no puede actualizarse sola. Instala la nueva versión con el gestor de paquetes del sistema (por ejemplo, apt).</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>Después de actualizar con el gestor de paquetes, reinicia RarorUvud para usar la nueva versión.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Entendido</translation>
    </message>
</context>
</TS>
