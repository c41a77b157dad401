<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Informazioni su RarorUvud</translation>
    </message>
    <message>
        <source>版本 %1 · %2</source>
        <translation>Versione %1 · %2</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>版本 {0}</source>
        <translation>Versione {0}</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>Lo strumento più veloce per trasferire file</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Sito ufficiale</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>Chiudi la finestra Informazioni.</translation>
    </message>
</context>
<context>
    <name>AccentNames</name>
    <message>
        <source>雾蓝</source>
        <translation>Blu nebbioso</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>Viola nebbioso</translation>
    </message>
    <message>
        <source>陶土橙</source>
        <translation>Arancio terracotta</translation>
    </message>
    <message>
        <source>雾玫</source>
        <translation>Rosa polverosa</translation>
    </message>
    <message>
        <source>松绿</source>
        <translation>Verde pino</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>Giallo senape</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>Marrone caffè</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>Grigio ardesia</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>Rosa antico</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>Verde acqua</translation>
    </message>
</context>
<context>
    <name>AddDeviceButton</name>
    <message>
        <source>添加常用设备</source>
        <translation>Aggiungi dispositivo preferito</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>Aggiungi dispositivo remoto</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>Aggiungi dispositivo preferito</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>Inserisci il codice identità di 10 caratteri dell’altro dispositivo, verificalo e scegli un nome.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>Codice identificativo di 10 caratteri</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>Inserisci il codice identificativo di 10 caratteri condiviso dalle Impostazioni dell&apos;altro dispositivo.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>Annulla l&apos;aggiunta di un dispositivo remoto.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>Verifica e continua</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Aggiunta…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>Verifica l&apos;identità del dispositivo, quindi scegli un nome per aggiungerlo ai preferiti.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>Impostazioni avanzate</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>Link correlati</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>Annuncio</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>0 elementi · circa 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>0 richieste in attesa · 0 trasferimenti in corso</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>0 voci di cronologia: 0 inviate, 0 ricevute</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Il nome del dispositivo permette agli altri dispositivi di riconoscerlo.</translation>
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
        <translation>Segui la lingua di sistema</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Cinese semplificato</translation>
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
        <translation>Colore in risalto aggiornato.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>Notifiche e aspetto</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>Notifiche di completamento</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>Mostra una notifica di sistema al termine di un trasferimento</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>Scegli se mostrare una notifica di sistema al termine di un trasferimento.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>Scegli tema chiaro, scuro o di sistema</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Chiaro</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>Passa al tema chiaro.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>Viene usato il tema chiaro.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Scuro</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>Passa al tema scuro.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>Viene usato il tema scuro.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>Segui il tema di sistema.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>Il tema segue l&apos;aspetto del sistema.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>Colore di accento</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>Scegli il colore di accento dell&apos;app.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>Scegli la lingua dell&apos;app</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>Le notifiche di trasferimento completato sono attive.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>Le notifiche di trasferimento completato sono disattivate.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>Taglia</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Incolla</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Seleziona tutto</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>Quando si chiude la finestra</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>Scegli se chiudere la finestra esce da RarorUvud o lo lascia nell’area di notifica.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Nascondi nel vassoio</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>Esci da RarorUvud quando la finestra si chiude.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>Mantieni RarorUvud in esecuzione nella barra delle applicazioni quando la finestra si chiude.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>Chiudi questo ricevitore del codice di accoppiamento.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>Il server non è raggiungibile. Controlla la rete o riprova più tardi</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>Il server principale è temporaneamente guasto e in riparazione. Passaggio automatico al server di riserva; invio e ricezione funzionano, ma alcune funzioni potrebbero essere limitate o lente</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>Crea</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Crea un codice di abbinamento temporaneo per l&apos;invio.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Puoi avere al massimo {0} codici contemporaneamente. Chiudi un codice o annulla un trasferimento in attesa.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>Conferma lo sblocco</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>Mantieni questo dispositivo preferito.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>Conferma la rimozione di questo dispositivo da preferiti.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>Elimina filtro personalizzato</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>Seleziona questo dispositivo mentre sei online. I dispositivi offline rimangono nei preferiti.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>Altre azioni dispositivo</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>Rinomina dispositivo</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>Sblocca questo dispositivo</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>Scegli un nome facile da riconoscere per questo dispositivo.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Nome dispositivo</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>Inserisci un nome dispositivo.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>Annulla la modifica del nome del dispositivo.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>Salva il nome del dispositivo.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>Nessuna attività di trasferimento.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>Inserisci il codice identità di 10 caratteri dell’altro dispositivo, verificalo e assegnagli un nome.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>Cartella</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>Contenuto di testo</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>Più file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>FolderFilterCard</name>
    <message>
        <source>文件夹过滤规则集</source>
        <translation>Gruppi di regole per il filtro cartelle</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>Salva i filtri più usati e applicali quando aggiungi cartelle.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>I filtri personalizzati si salvano da soli mentre li modifichi.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>Anche i filtri integrati si possono modificare; le modifiche vengono salvate nel filtro scelto.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>Cartelle escluse</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>Ad esempio: bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>Estensioni escluse</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>Ad esempio: .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>Regole avanzate</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>Nome del filtro personalizzato</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>Salva come nuovo filtro</translation>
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
        <translation>Gestisci</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>Nessuna attività</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>{0} attività</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>{0} attività</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>Apri la finestra delle attività di trasferimento.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>Scarica RarorUvud</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>Scegli la tua piattaforma per aprire la sua pagina di download.</translation>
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
        <translation>Prima il P2P per un percorso di trasferimento più breve</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>I dispositivi si collegano direttamente quando possibile, riducendo la latenza dei relay.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>Mittente</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>Prima P2P diretto</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>Ricevente</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>Se la connessione diretta è limitata, viene usato automaticamente un relay disponibile a bassa latenza.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>Nelle Impostazioni puoi aggiungere relay personalizzati per migliorare i trasferimenti su reti specifiche.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>Crittografia end-to-end dei contenuti dei file</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>File, testi e immagini viaggiano su una connessione crittografata end-to-end.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>Il contenuto viene cifrato sul dispositivo mittente e solo il dispositivo ricevente può decifrarlo.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>I relay inoltrano solo dati cifrati e non possono leggere il contenuto dei file.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Scegli un metodo di connessione in base alla tua connessione di rete con l&apos;altra persona.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>Perché i trasferimenti sono veloci e sicuri</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud sceglie il percorso di trasferimento e cifra il contenuto dei file in transito.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>Flusso: scegli il contenuto → l&apos;altra persona approva → il trasferimento inizia</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Trasferisci tra i tuoi dispositivi</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Trasferisci con un collega sulla rete locale</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Trasferisci tra i tuoi dispositivi</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>Telefono e PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>Sulla stessa LAN scegli i dispositivi vicini; aggiungi quelli remoti ai preferiti.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>Apri RarorUvud su entrambi i dispositivi.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>Stessa rete locale: scegli un dispositivo vicino nella pagina Invia.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>Dispositivo preferito: aggiungi l&apos;altra persona una volta, poi selezionala direttamente.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>Stessi passaggi su telefono e PC. Il trasferimento inizia dopo l&apos;approvazione.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Trasferisci con un collega sulla rete locale</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>Dispositivi vicini</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>Per trasferimenti rapidi con i colleghi sulla stessa rete dell&apos;ufficio.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>Collega entrambi i dispositivi alla stessa rete locale.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>Sul dispositivo che riceve, attiva «Consenti alle persone vicine di trovarmi» nelle Impostazioni.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>Aggiorna l&apos;elenco dei dispositivi vicini, scegli quello del collega e invia.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>L&apos;altra persona può esaminare la richiesta e approvarla o rifiutarla.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>Trasferisci con qualcuno a distanza</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>Dispositivi preferiti</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>Usa un codice di abbinamento una tantum o salva un preferito per i trasferimenti frequenti.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>Trasferimento singolo: chi invia crea un codice che l&apos;altra persona inserisce nella pagina Ricevi.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>Per trasferimenti frequenti: entrambi condividono il codice identità dalle Impostazioni.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>Nella pagina Invia aggiungi e verifica l&apos;altra persona come dispositivo preferito.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>Poi seleziona direttamente il preferito; per trasferimenti in entrambe le direzioni, aggiungetevi a vicenda.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>Copia contenuto testuale</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>Cancellare tutta la cronologia?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>Eliminare le voci della cronologia selezionate?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>Verranno rimossi {} elementi dalla cronologia. I file trasferiti restano sul dispositivo.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>Verrà rimosso {} elemento dalla cronologia. I file trasferiti restano sul dispositivo.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>Annulla l&apos;eliminazione delle voci della cronologia.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Cancella tutto</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>Conferma l&apos;eliminazione delle voci della cronologia da questo dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>Nessuna cronologia dei trasferimenti trovata</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>Prova a cambiare i filtri o a cancellare la ricerca.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>Comprimi i dettagli del trasferimento</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>Espandi i dettagli del trasferimento</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Fai doppio clic per aprire questo file o cartella.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>Mostra tutte le voci della cronologia.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>Inviati da me</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>Mostra solo i trasferimenti inviati.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>Ricevuti da me</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>Mostra solo i trasferimenti ricevuti.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Fai clic per ingrandire l&apos;anteprima dell&apos;immagine.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Gestisci</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>Esci dalla gestione della cronologia.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>Seleziona le voci della cronologia da eliminare.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>Deseleziona tutto</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>Seleziona tutti i risultati</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>Deseleziona le voci dei risultati correnti.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>Seleziona tutte le voci che corrispondono al filtro e alla ricerca correnti.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>Elimina selezionati ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>Elimina le voci della cronologia selezionate.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Cancella tutto</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>Cancella tutte le voci della cronologia salvate su questo dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>Cronologia dei trasferimenti</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>Sfoglia i trasferimenti inviati e ricevuti per data</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>Riprova questo trasferimento.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>Mostra questo file o cartella nel file manager</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>Cerca nella cronologia</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>Cerca nella cronologia per nome, dettagli o nome del dispositivo.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>Deseleziona questa voce della cronologia.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>Seleziona questa voce della cronologia.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>Contenuto di testo di sola lettura da questo trasferimento.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>Il mio codice identità</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>Condividi questo codice identità in modo che l&apos;altra persona possa verificarti e aggiungerti ai suoi preferiti.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>Copia codice identità</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>Inizio...</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>Copia questo codice identità in modo che l&apos;altra persona possa aggiungere questo dispositivo.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>Anteprima immagine</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Immagine precedente</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Immagine successiva</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>Chiudi l’anteprima dell’immagine.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copia negli appunti</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Salva su file</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>Richiesta di trasferimento in entrata</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{} desidera inviarti contenuti. Accettare?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>Riepilogo della richiesta</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Annulla o rifiuta questa richiesta di ricezione.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accetta la richiesta e inizia a ricevere file.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>La modalità Solo LAN si connette tramite il rilevamento dei dispositivi e non usa codici identità.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>Cancella</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Taglia</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Incolla</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Annulla operazione</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Seleziona tutto</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>I dispositivi preferiti remoti evitano di reinserire ogni volta i codici di abbinamento temporanei.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Seleziona un dispositivo</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>Identità di ricezione remota cancellata</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>Questo codice è associato a un altro computer. Nome del dispositivo, ID LAN e chiave di ricezione sono stati reimpostati; il vecchio codice e il token sono stati cancellati. Registra e condividi un nuovo codice. I contatti potrebbero dover confermare di nuovo questo dispositivo.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>Registra più tardi una nuova identità di ricezione remota.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>Registra un nuovo codice</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>Genera un nuovo codice identità e riavvia il servizio di ricezione remota.</translation>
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
        <translation>Invia</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>Scegli testo, file o cartelle da inviare.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Ricevi</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>Vedi e gestisci le richieste di ricezione e segui l&apos;avanzamento.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>Vedi gli invii e le ricezioni passati.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>Vedi gli scenari di trasferimento e i passaggi da seguire.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>Imposta il nome del dispositivo, la cartella di ricezione e l&apos;aspetto.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Il nome del dispositivo permette agli altri dispositivi di riconoscerlo.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>Lo strumento più veloce per trasferire file</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>Versione {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Informazioni su RarorUvud</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>Ricerca dispositivi nelle vicinanze…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>Nessun dispositivo nelle vicinanze trovato</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>Assicurati che i dispositivi siano sulla stessa rete</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>Verifica in corso</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>Impossibile connettersi</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>Rete e connessione</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>Stato della rete</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>Server principale</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Server di riserva</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>Rilevamento dispositivi LAN</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>Attivo</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Disattivato</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Modalità di connessione</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Scegli la modalità di connessione in base a come la tua rete è collegata a quella dell&apos;altra persona.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automatico (consigliato)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>Preferisce il diretto; usa un relay se serve</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>Solo LAN</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>Trova e collega solo dispositivi della stessa LAN</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>Solo diretto</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>Consente connessioni remote dirette senza relay</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>Traffico relay</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>Attività corrente</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>Questo mese</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>Server relay personalizzati</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>In modalità automatica i server personalizzati si aggiungono ai relay predefiniti e servono per inviare e ricevere.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>Inserisci l&apos;URL di un server relay</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Aggiungi</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>Chiudi questo messaggio.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>Apri il percorso per i file o le cartelle di questa attività.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>In attesa</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Crea un codice di abbinamento temporaneo per l&apos;invio.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Puoi avere al massimo {0} codici contemporaneamente. Chiudi un codice o annulla un trasferimento in attesa.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Fai clic per ingrandire l&apos;anteprima dell&apos;immagine.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>Modelli jolly</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>Ad esempio: *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>* corrisponde a un livello; ** può attraversare più cartelle.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Annulla questa attività di ricezione del codice di accoppiamento.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>Esci da RarorUvud?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>La chiusura dell&apos;app annullerà tutte le attività in corso.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>Continua a utilizzare RarorUvud</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>Torna all&apos;app e continua le attività correnti.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>Esci e annulla attività</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>Annulla le attività in corso e chiudi l&apos;app.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>Ricevi</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>Cartella di ricezione</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>I file ricevuti vengono salvati qui</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>Scegli la cartella per i file ricevuti.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>Scegli dove salvare i file ricevuti.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>Apri la cartella di ricezione attuale nel gestore file.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>Apri la cartella di ricezione attuale.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>Accetta automaticamente</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>Accetta le richieste di trasferimento senza chiedere</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>Se attivo, le richieste di trasferimento in arrivo vengono accettate automaticamente.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>L&apos;accettazione automatica è attiva.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>L&apos;accettazione automatica è disattivata.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>Immettere il codice di accoppiamento del mittente per ricevere file.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Ricevi</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>Ricezione LAN</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>La ricezione LAN è in esecuzione su questo dispositivo</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>La ricezione LAN non è ancora iniziata su questo dispositivo</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>Ricevi con un codice di accoppiamento</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>Dopo l’associazione, attendi una richiesta e controllane il riepilogo prima di accettare.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>Richieste in sospeso · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>Ultimo testo ricevuto</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>Ancora nessuna attività. Le richieste che necessitano della tua approvazione verranno visualizzate qui.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>Ricevi con un codice di accoppiamento</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>Immettere il codice di accoppiamento di 6–8 caratteri del mittente utilizzando solo A–Z e 0–9.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>codice di abbinamento da 6–8 caratteri</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>Inserisci 6–8 lettere dalla A alla Z o cifre da 0 a 9. Le lettere minuscole vengono convertite in maiuscole.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>Annulla la ricezione con un codice di accoppiamento.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>Connettiti al mittente e attendi una richiesta di ricezione.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>Aggiorna dispositivi</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>Aggiorna l&apos;elenco dei dispositivi nelle vicinanze.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>Rimuovi questo server di inoltro</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation> vuole inviarti</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Annulla o rifiuta questa richiesta di ricezione.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accetta la richiesta e inizia a ricevere file.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Annulla questa attività di ricezione del codice di accoppiamento.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>Ripristina valori predefiniti</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>Modificato</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>Invio in attesa…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>Invia in attesa</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>Internet non disponibile, ma puoi comunque inviare ai dispositivi vicini tramite la rete locale.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>Aggiungi prima il contenuto da inviare.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Cifrato sul server; il destinatario potrà scaricarlo quando sarà online</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>Invia {0} B di testo, {1} immagini, {2} file e {3} cartelle a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>Invia {0} B di testo, {1} immagine, {2} file e {3} cartelle a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>Invia {0} B di testo, {1} immagini, {2} file e {3} cartelle a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>Invia {0} B di testo, {1} immagini, {2} file e {3} cartella a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>Invia {0} B di testo, {1} immagine, {2} file e {3} cartelle a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>Invia {0} B di testo, {1} immagine, {2} file e {3} cartella a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>Invia {0} B di testo, {1} immagini, {2} file e {3} cartella a {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>Invia {0} B di testo, {1} immagine, {2} file e {3} cartella a {4}</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Seleziona un dispositivo</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Azione</translation>
    </message>
</context>
<context>
    <name>SendContentPanel</name>
    <message>
        <source>内容</source>
        <translation>Contenuto</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>Testo (facoltativo)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>Testo: {0} B, {1} immagini</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>Testo: {0} B, {1} immagine</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>Dati del testo: {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>Inserisci il testo da inviare…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Cancella</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>Trascina qui i file o usa i pulsanti qui sotto</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Aggiungi cartella</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>Puoi anche trascinare i file in questo elenco</translation>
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
        <translation>Nessun dispositivo selezionato</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>Preferiti ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>Vicini ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>Codice di abbinamento</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Fai doppio clic per aprire questo file o cartella.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>Rimuovere questo elemento dall&apos;elenco di invio.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>Invia direttamente</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>Trasferimento peer-to-peer; il destinatario lo riceve subito</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>Invia in attesa</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Cifrato sul server; il destinatario potrà scaricarlo quando sarà online</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>Scegli come inviare</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>Invia</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>Primo utilizzo?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>Segui questi 3 passaggi per inviare file:</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① Scegli cosa inviare</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② Scegli un destinatario</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ Invia</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>In uso</translation>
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
        <translation>Nome dispositivo</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>Nome mostrato agli altri dispositivi</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Il nome del dispositivo permette agli altri dispositivi di riconoscerlo.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>Imposta il nome con cui gli altri dispositivi vedono questo.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>Conferma il nome del dispositivo</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>Consenti a chi è vicino di trovarmi</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>Consenti ai dispositivi RarorUvud della stessa rete locale di trovare questo</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>Se attivo, i dispositivi vicini trovano questo nella LAN. Se disattivato, trova comunque gli altri.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>Usa il rilevamento avanzato dei dispositivi</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>Può migliorare il rilevamento nella LAN (servono i permessi di amministratore).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>Controlla il firewall all&apos;attivazione; chiede i permessi di amministratore solo se serve.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>Il rilevamento LAN è attivo.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>Il rilevamento LAN è disattivato.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>Il rilevamento avanzato dei dispositivi è attivo.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>Il rilevamento avanzato dei dispositivi è disattivato.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>Gestisci i dati del dispositivo, le preferenze di ricezione e l&apos;aspetto</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>Usa la freccia per inviare i file in attesa. Il destinatario potrà scaricarli quando sarà online.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>Annulla questo trasferimento in uscita.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>Annulla questo trasferimento in entrata.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} di {0} file completati · {2} rimanenti</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} di {0} file completato · {2} rimanenti</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} di {0} file completati · {2} rimanente</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} di {0} file completato · {2} rimanente</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} di {0} elementi completati · {2} rimanenti</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} di {0} elemento completato · {2} rimanenti</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} di {0} elementi completati · {2} rimanente</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} di {0} elemento completato · {2} rimanente</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>Comprimi i dettagli del trasferimento</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>Espandi i dettagli del trasferimento</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>Elementi completati</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>Elementi non riusciti</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Annullamento</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>Elementi annullati</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>Rifiutata dal destinatario</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>Invio</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>Ricezione</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>Direzione in uscita: i dati vengono inviati da questo dispositivo.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>Direzione in entrata: i dati vengono ricevuti da questo dispositivo.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>Registri di trasferimento</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>L&apos;impostazione sarà mantenuta al prossimo avvio. I trasferimenti in corso continuano.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>La registrazione del trasferimento è attiva.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>La registrazione del trasferimento è disattivata.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>Invia in attesa</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>Connessione diretta P2P: trasferimento diretto tra dispositivi.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>Trasferimento tramite relay: instradato tramite un server di inoltro.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>Metodo di trasferimento sconosciuto: nessun metodo di connessione è stato salvato.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>Stato del trasferimento: completato.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>Stato del trasferimento: non riuscito.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>Stato del trasferimento: in corso.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>Stato del trasferimento: in attesa.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>Attività di trasferimento</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>Trasferimenti in corso · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>Nascondi la finestra delle attività di trasferimento.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Controllo aggiornamenti…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Aggiorna ora</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Controlla aggiornamenti</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>Visualizza e installa l’aggiornamento disponibile.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>Verifica la disponibilità di aggiornamenti.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>Riavvia e installa</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>Download in corso…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Scarica di nuovo</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Aggiorna ora</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>Aggiornamento pronto</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Aggiornamento disponibile</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>È disponibile un aggiornamento di RarorUvud</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>Chiudi la finestra di aggiornamento</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>Ottieni le ultime funzioni e correzioni. Dopo il download, riavvia per installare.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Versione attuale</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>Ultima versione</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>Disponibile</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>Dettagli del pacchetto</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>Dimensione del download: {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>Checksum SHA-256</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>Il download verrà verificato con dimensione e checksum SHA-256. Riavvia l’app per installarlo.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>Installa l’aggiornamento più tardi.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>Chiudi e riavvia RarorUvud per completare l’installazione.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>Scarica e verifica l’ultima versione per questa piattaforma.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>Questa copia di RarorUvud è stata installata da un pacchetto e non può aggiornarsi da sola. Installa la nuova versione con il gestore di pacchetti del sistema (ad esempio apt).</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>Dopo l’aggiornamento con il gestore di pacchetti, riavvia RarorUvud per usare la nuova versione.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Ho capito</translation>
    </message>
</context>
</TS>
