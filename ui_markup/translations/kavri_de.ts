<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Über RarorUvud</translation>
    </message>
    <message>
        <source>版本 %1 · %2</source>
        <translation>Version %1 · %2</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>版本 {0}</source>
        <translation>Version {0}</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>Das schnellste Werkzeug für Dateiübertragungen</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Offizielle Website</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>Den Info-Dialog schließen.</translation>
    </message>
</context>
<context>
    <name>AccentNames</name>
    <message>
        <source>雾蓝</source>
        <translation>Misty Blue</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>Misty Purple</translation>
    </message>
    <message>
        <source>陶土橙</source>
        <translation>Terracotta Orange</translation>
    </message>
    <message>
        <source>雾玫</source>
        <translation>Dusty Rose</translation>
    </message>
    <message>
        <source>松绿</source>
        <translation>Kieferngrün</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>Senfgelb</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>Kaffeebraun</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>Schiefergrau</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>Staubrosa</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>Teal</translation>
    </message>
</context>
<context>
    <name>AddDeviceButton</name>
    <message>
        <source>添加常用设备</source>
        <translation>Lieblingsgerät hinzufügen</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>Remote-Gerät hinzufügen</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>Lieblingsgerät hinzufügen</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>10-stelligen Identitätscode des anderen Geräts eingeben, prüfen und Namen wählen.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>10-stelliger Identitätscode</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>Geben Sie den 10-stelligen Identitätscode aus den Einstellungen des anderen Geräts ein.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>Abbrechen des Hinzufügens eines Remote-Geräts.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>Überprüfen Sie und fahren Sie fort</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>Überprüfen Sie die Geräteidentität und wählen Sie dann einen Namen, um es zu den Favoriten hinzuzufügen.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>Weiterführende Links</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>Ankündigung</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>0 Elemente · etwa 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>0 offene Anfragen · 0 laufende Übertragungen</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>0 Verlaufseinträge: 0 gesendet, 0 empfangen</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Am Gerätenamen erkennen andere Geräte dieses Gerät.</translation>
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
        <translation>Systemsprache verwenden</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Vereinfachtes Chinesisch</translation>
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
        <translation>Akzentfarbe aktualisiert.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>Benachrichtigungen und Darstellung</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>Abschlussbenachrichtigungen</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>Nach Abschluss einer Übertragung eine Systembenachrichtigung zeigen</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>Legen Sie fest, ob nach einer Übertragung eine Systembenachrichtigung erscheint.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>Hell, dunkel oder wie das System</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>Zum hellen Design wechseln.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>Helles Design wird verwendet.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>Zum dunklen Design wechseln.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>Dunkles Design wird verwendet.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>Dem Systemdesign folgen.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>Das Design folgt der Systemdarstellung.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>Akzentfarbe</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>Akzentfarbe der App wählen.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>Sprache der App wählen</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>Benachrichtigungen über abgeschlossene Übertragungen sind eingeschaltet.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>Benachrichtigungen über abgeschlossene Übertragungen sind ausgeschaltet.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Alle auswählen</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>Beim Schließen des Fensters</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>Legen Sie fest, ob RarorUvud beim Schließen beendet oder im Infobereich ausgeblendet wird.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>In Taskleiste ausblenden</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>Beenden Sie RarorUvud, wenn das Fenster geschlossen wird.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>RarorUvud weiterhin in der Taskleiste ausführen, wenn das Fenster geschlossen wird.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>Diesen Pairing-Code-Empfänger schließen.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>Der Server ist nicht erreichbar. Prüfe das Netzwerk oder versuche es später erneut</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>Der Hauptserver ist vorübergehend gestört und wird repariert. Automatisch auf den Ersatzserver umgeschaltet; Senden und Empfangen funktionieren, einige Funktionen können aber eingeschränkt oder verzögert sein</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Temporären Pairing-Code zum Senden erstellen.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Sie können höchstens {0} Kopplungscodes gleichzeitig verwenden. Schließen Sie einen Code oder brechen Sie eine wartende Übertragung ab.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>Bestätigen Sie das Aufheben der Fixierung.</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>Dieses Lieblingsgerät behalten.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>Bestätigen Sie das Entfernen dieses Geräts von Favoriten.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>Eigenen Filter löschen</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>Wählen Sie dieses Gerät aus, während Sie online sind. Offline-Geräte bleiben in den Favoriten.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>Weitere Geräteaktionen</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>Gerät umbenennen</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>Dieses Gerät nicht mehr anheften</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>Wählen Sie einen leicht erkennbaren Namen für dieses Gerät.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>Geben Sie einen Gerätenamen ein.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>Abbrechen der Bearbeitung des Gerätenamens.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>Speichern Sie den Gerätenamen.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>Keine Übertragungsaufgaben.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>10-stelligen Identitätscode eingeben, prüfen und benennen.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>Textinhalt</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>Mehrere Dateien</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Datei</translation>
    </message>
</context>
<context>
    <name>FolderFilterCard</name>
    <message>
        <source>文件夹过滤规则集</source>
        <translation>Ordnerfilter-Regelsätze</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>Häufige Filter speichern und beim Hinzufügen von Ordnern anwenden.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>Eigene Filter werden beim Bearbeiten automatisch gespeichert.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>Integrierte Filter lassen sich direkt bearbeiten; Änderungen werden im gewählten Filter gespeichert.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>Ausgeschlossene Ordner</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>Zum Beispiel: bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>Ausgeschlossene Endungen</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>Zum Beispiel: .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>Erweiterte Regeln</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>Name des eigenen Filters</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>Als neuen Filter speichern</translation>
    </message>
</context>
<context>
    <name>FolderFilterChooser</name>
    <message>
        <source>过滤</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Verwalten</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>Keine Aufträge</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>{0} Aufträge</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>{0} Auftrag</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>Das Fenster der Übertragungsaufträge öffnen.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>RarorUvud herunterladen</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>Wähle deine Plattform, um zu ihrer Download-Seite zu gelangen.</translation>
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
        <translation>P2P zuerst für einen kürzeren Übertragungsweg</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>Geräte verbinden sich wenn möglich direkt, das verringert die Verzögerung durch Relays.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>P2P direkt zuerst</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>Ist keine direkte Verbindung möglich, wird automatisch ein verfügbares Relay mit geringer Latenz genutzt.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>In den Einstellungen kannst du eigene Relays hinzufügen, um Übertragungen in bestimmten Netzwerken zu verbessern.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>Ende-zu-Ende-Verschlüsselung der Dateiinhalte</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>Dateien, Texte und Bilder werden über eine Ende-zu-Ende-verschlüsselte Verbindung übertragen.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>Inhalte werden auf dem sendenden Gerät verschlüsselt und können nur vom empfangenden Gerät entschlüsselt werden.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>Relays leiten nur verschlüsselte Daten weiter und können keine Dateiinhalte lesen.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Wähle die Verbindungsart passend zu deiner Netzwerkverbindung zur anderen Person.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>Warum Übertragungen schnell und sicher sind</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud wählt den Übertragungsweg selbst und verschlüsselt Dateiinhalte unterwegs.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>Ablauf: Inhalt wählen → die andere Person bestätigt → Übertragung startet</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Zwischen eigenen Geräten übertragen</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Mit Kollegen im lokalen Netzwerk übertragen</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Zwischen eigenen Geräten übertragen</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>Handy und PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>Im selben LAN Geräte in der Nähe wählen; entfernte Geräte zu den Favoriten hinzufügen.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>Öffne RarorUvud auf beiden Geräten.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>Gleiches lokales Netzwerk: Wähle auf der Seite „Senden“ ein Gerät in der Nähe.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>Favorit: Füge die andere Person einmal hinzu und wähle sie danach direkt aus.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>Auf Handy und PC gleich. Die Übertragung beginnt nach der Bestätigung.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Mit Kollegen im lokalen Netzwerk übertragen</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>Geräte in der Nähe</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>Für schnelle Übertragungen mit Kollegen im selben Büronetzwerk.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>Verbinde beide Geräte mit demselben lokalen Netzwerk.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>Aktiviere auf dem Empfangsgerät in den Einstellungen „Personen in der Nähe dürfen mich finden“.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>Aktualisiere die Liste der Geräte in der Nähe, wähle das Gerät deines Kollegen und sende.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>Die andere Person sieht eine Übersicht der Anfrage und kann sie annehmen oder ablehnen.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>Mit entfernten Personen übertragen</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>Für einmalige Verbindungen einen Kopplungscode nutzen, für häufige Übertragungen einen Favoriten speichern.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>Einmalige Übertragung: Der Sender erstellt einen Kopplungscode, den die andere Person auf der Seite „Empfangen“ eingibt.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>Für häufige Übertragungen: Beide teilen ihren Identitätscode aus den Einstellungen.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>Füge die andere Person auf der Seite „Senden“ als Favorit hinzu und bestätige sie.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>Danach den Favoriten direkt auswählen; für Übertragungen in beide Richtungen fügen sich beide gegenseitig hinzu.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>Textinhalt kopieren</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>Gesamten Verlauf löschen?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>Ausgewählte Verlaufseinträge löschen?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>{} Verlaufseinträge werden gelöscht. Übertragene Dateien bleiben erhalten.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>{} Verlaufseintrag wird gelöscht. Übertragene Dateien bleiben erhalten.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>Löschen von Verlaufseinträgen abbrechen.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>Bestätigen Sie das Löschen von Verlaufseinträgen von diesem Gerät.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>Kein Übertragungsverlauf gefunden</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>Ändern Sie die Filter oder leeren Sie die Suche.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>Übertragungsdetails ausblenden</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>Übertragungsdetails erweitern</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Doppelklicken Sie, um diese Datei oder diesen Ordner zu öffnen.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>Alle Verlaufseinträge anzeigen.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>Von mir gesendet</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>Nur gesendete Übertragungen anzeigen.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>Von mir empfangen</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>Nur empfangene Übertragungen anzeigen.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Klicken Sie, um die Bildvorschau zu vergrößern.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Verwalten</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>Verlaufsverwaltung beenden.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>Verlaufseinträge zum Löschen auswählen.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>Alle Ergebnisse auswählen</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>Auswahl der Einträge in den aktuellen Ergebnissen aufheben.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>Alle Einträge auswählen, die dem aktuellen Filter und der Suche entsprechen.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>Auswahl löschen ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>Die ausgewählten Verlaufseinträge löschen.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>Alle auf diesem Gerät gespeicherten Verlaufseinträge löschen.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>Übertragungsverlauf</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>Gesendete und empfangene Übertragungen nach Datum durchsuchen</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>Diese Übertragung erneut versuchen.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>Diese Datei oder diesen Ordner im Dateimanager anzeigen</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>Verlauf durchsuchen</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>Verlauf nach Name, Details oder Gerätename durchsuchen.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>Deaktivieren Sie diesen Verlaufseintrag.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>Wählen Sie diesen Verlaufseintrag aus.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>Schreibgeschützter Textinhalt dieser Übertragung.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>Mein Identitätscode</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>Teilen Sie diesen Identitätscode, damit die andere Person Sie verifizieren und zu ihren Favoriten hinzufügen kann.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>Identitätscode kopieren</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>Startet…</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>Kopieren Sie diesen Identitätscode, damit die andere Person dieses Gerät hinzufügen kann.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>Bildvorschau</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Vorheriges Bild</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Nächstes Bild</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>Bildvorschau schließen.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>In Datei speichern</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>Eingehende Übertragungsanfrage</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{} möchte Ihnen Inhalte senden. Möchten Sie annehmen?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>Anforderungszusammenfassung</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Diese Empfangsanforderung abbrechen oder ablehnen.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Akzeptieren</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Anfrage annehmen und mit dem Empfang der Dateien beginnen.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>Im Nur-LAN-Modus wird die Verbindung über die Geräteerkennung hergestellt; Identitätscodes werden nicht verwendet.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>Mit entfernten Favoriten musst du temporäre Kopplungscodes nicht immer wieder eingeben.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Wählen Sie ein Gerät aus</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>Fernempfangsidentität gelöscht</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>Dieser Identitätscode ist an einen anderen Computer gebunden. Gerätename, LAN-Geräte-ID und Empfangsschlüssel wurden zurückgesetzt; alter Code und Token wurden gelöscht. Registriere einen neuen Code und teile ihn erneut. Kontakte müssen dieses Gerät möglicherweise erneut bestätigen.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>Registriere später eine neue Fernempfangsidentität.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>Neuen Code registrieren</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>Erzeuge einen neuen Identitätscode und starte den Fernempfangsdienst neu.</translation>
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
        <translation>Senden</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>Text, Dateien oder Ordner zum Senden auswählen.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>Empfangsanfragen prüfen und bearbeiten und den Fortschritt verfolgen.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>Frühere Sende- und Empfangsvorgänge ansehen.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>Übertragungsszenarien und Schritt-für-Schritt-Anleitungen ansehen.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>Gerätename, Empfangsordner und Erscheinungsbild festlegen.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Am Gerätenamen erkennen andere Geräte dieses Gerät.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>Das schnellste Werkzeug für Dateiübertragungen</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>Version {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>Über RarorUvud</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>Suche nach Geräten in der Nähe…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>Keine Geräte in der Nähe gefunden</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>Stellen Sie sicher, dass sich die Geräte im selben Netzwerk befinden</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>Wird geprüft</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>Netzwerk und Verbindung</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>Netzwerkstatus</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>Hauptserver</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Ersatzserver</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>Geräteerkennung im LAN</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Verbindungsart</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Wählen Sie die Verbindungsart danach, wie Ihr Netzwerk mit dem der anderen Person verbunden ist.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automatisch (empfohlen)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>Direkt bevorzugt, bei Bedarf über Relay</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>Nur LAN</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>Nur Geräte im selben LAN finden und verbinden</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>Nur direkt</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>Direkte Fernverbindungen ohne Relays</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>Relay-Datenverkehr</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>Aktuelle Aufgabe</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>Eigene Relay-Server</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>Im automatischen Modus ergänzen eigene Server die Standard-Relays und dienen zum Senden und Empfangen.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>Relay-Server-URL eingeben</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>Diese Meldung schließen.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>Öffnen Sie den Speicherort für die Dateien oder Ordner dieser Aufgabe.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Warten</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Temporären Pairing-Code zum Senden erstellen.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Sie können höchstens {0} Kopplungscodes gleichzeitig verwenden. Schließen Sie einen Code oder brechen Sie eine wartende Übertragung ab.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Klicken Sie, um die Bildvorschau zu vergrößern.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>Platzhaltermuster</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>Zum Beispiel: *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>* gilt für eine Ebene; ** kann mehrere Ordnerebenen umfassen.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Diesen Pairing-Code-Empfangsauftrag abbrechen.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>RarorUvud beenden?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>Durch das Beenden der App werden alle laufenden Aufgaben abgebrochen.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>RarorUvud weiterhin verwenden.</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>Kehren Sie zur App zurück und fahren Sie mit den aktuellen Aufgaben fort.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>Beenden und Aufgaben abbrechen</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>Brechen Sie laufende Aufgaben ab und beenden Sie die App.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>Empfangsordner</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>Empfangene Dateien werden hier gespeichert</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>Wählen Sie den Ordner für empfangene Dateien.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>Wählen Sie, wo empfangene Dateien gespeichert werden.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>Den aktuellen Empfangsordner im Dateimanager öffnen.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>Den aktuellen Empfangsordner öffnen.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>Automatisch annehmen</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>Übertragungsanfragen ohne Rückfrage automatisch annehmen</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>Wenn aktiviert, werden eingehende Übertragungsanfragen automatisch angenommen.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>Automatisches Annehmen ist eingeschaltet.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>Automatisches Annehmen ist ausgeschaltet.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>Geben Sie den Pairing-Code des Absenders ein, um Dateien zu empfangen.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>LAN-Empfang</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>LAN-Empfang läuft auf diesem Gerät</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>LAN-Empfang wurde auf diesem Gerät noch nicht gestartet</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>Mit einem Kopplungscode empfangen</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>Nach dem Koppeln auf eine Anfrage warten und vor der Annahme prüfen.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>Ausstehende Anfragen · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>Zuletzt empfangener Text</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>Noch keine Aufgaben. Hier werden Anfragen angezeigt, die Ihrer Genehmigung bedürfen.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>Mit einem Kopplungscode empfangen</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>Geben Sie den 6–8-stelligen Pairing-Code des Absenders nur mit A–Z und 0–9 ein.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>6-8-stelliger Kopplungscode</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>Geben Sie 6–8 Buchstaben A–Z oder Ziffern 0–9 ein. Kleinbuchstaben werden in Großbuchstaben umgewandelt.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>Empfangen mit einem Pairing-Code abbrechen.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>Verbinden Sie sich mit dem Absender und warten Sie auf eine Empfangsanfrage.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>Geräte aktualisieren</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>Aktualisieren Sie die Liste der Geräte in der Nähe.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>Entfernen Sie diesen Relay-Server</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation> möchte Ihnen senden</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Diese Empfangsanforderung abbrechen oder ablehnen.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Akzeptieren</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Anfrage annehmen und mit dem Empfang der Dateien beginnen.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Diesen Pairing-Code-Empfangsauftrag abbrechen.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>Integrierte Standardwerte wiederherstellen</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>Geändert</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>Wird zwischengespeichert…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>In den Zwischenspeicher senden</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>Internet nicht verfügbar, aber Sie können weiterhin über das lokale Netzwerk an Geräte in der Nähe senden.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>Füge zuerst Inhalte zum Senden hinzu.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Auf dem Server verschlüsselt gespeichert; der Empfänger kann die Datei abrufen, sobald er online ist</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>Sende {0} B Text, {1} Bilder, {2} Dateien und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>Sende {0} B Text, {1} Bild, {2} Dateien und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>Sende {0} B Text, {1} Bilder, {2} Datei und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>Sende {0} B Text, {1} Bilder, {2} Dateien und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>Sende {0} B Text, {1} Bild, {2} Datei und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>Sende {0} B Text, {1} Bild, {2} Dateien und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>Sende {0} B Text, {1} Bilder, {2} Datei und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>Sende {0} B Text, {1} Bild, {2} Datei und {3} Ordner an {4}</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Wählen Sie ein Gerät aus</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Aktion</translation>
    </message>
</context>
<context>
    <name>SendContentPanel</name>
    <message>
        <source>内容</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>Text (optional)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>Text {0} B, {1} Bilder</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>Text {0} B, {1} Bild</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>Textdatenmenge: {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>Geben Sie den zu sendenden Text ein…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>Dateien hier ablegen oder über die Schaltflächen unten hinzufügen</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>Du kannst Dateien auch in diese Liste ziehen</translation>
    </message>
</context>
<context>
    <name>SendDevicePanel</name>
    <message>
        <source>设备</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>还没选择设备</source>
        <translation>Noch kein Gerät ausgewählt</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>Favoriten ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>Umgebung ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>Kopplungscode</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Doppelklicken Sie, um diese Datei oder diesen Ordner zu öffnen.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>Entfernen Sie dieses Element aus der Sendeliste.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>Direkt senden</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>Peer-to-Peer-Übertragung; der Empfänger erhält es sofort</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>In den Zwischenspeicher senden</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Auf dem Server verschlüsselt gespeichert; der Empfänger kann die Datei abrufen, sobald er online ist</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>Versandart wählen</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>Senden</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>Verstanden</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>Zum ersten Mal?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>Folge diesen 3 Schritten, um Dateien zu senden:</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① Inhalt auswählen</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② Empfänger auswählen</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ Senden</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>Aktiv</translation>
    </message>
</context>
<context>
    <name>SettingsDeviceCard</name>
    <message>
        <source>设备</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>Name, den andere Geräte sehen</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Am Gerätenamen erkennen andere Geräte dieses Gerät.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>Legen Sie fest, unter welchem Namen andere Geräte dieses Gerät sehen.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>Bestätigen Sie den Gerätenamen.</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>In der Nähe auffindbar sein</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>RarorUvud-Geräte im selben lokalen Netzwerk dürfen dieses Gerät finden</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>Wenn aktiviert, finden Geräte in der Nähe dieses Gerät im LAN. Ausgeschaltet findet es andere weiterhin.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>Erweiterte Geräteerkennung verwenden</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>Kann die Erkennung im LAN verbessern (Administratorrechte erforderlich).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>Prüft beim Einschalten die Firewall und fragt nur bei Bedarf nach Administratorrechten.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>LAN-Erkennung ist eingeschaltet.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>LAN-Erkennung ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>Erweiterte Geräteerkennung ist eingeschaltet.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>Erweiterte Geräteerkennung ist ausgeschaltet.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>Gerätedaten, Empfangseinstellungen und Darstellung verwalten</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>Über den Pfeil können Dateien zwischengespeichert werden. Der Empfänger kann sie abrufen, sobald er online ist.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>Diese ausgehende Übertragung abbrechen.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>Diese eingehende Übertragung abbrechen.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} von {0} Dateien vollständig · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} von {0} Datei vollständig · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} von {0} Dateien vollständig · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} von {0} Datei vollständig · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} von {0} Elementen abgeschlossen · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} von {0} Element abgeschlossen · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} von {0} Elementen abgeschlossen · {2} übrig</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} von {0} Element abgeschlossen · {2} übrig</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>Übertragungsdetails ausblenden</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>Übertragungsdetails erweitern</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>Abgeschlossene Elemente</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>Fehlgeschlagene Elemente</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Wird abgebrochen</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>Abgebrochene Elemente</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>Vom Empfänger abgelehnt</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>Empfangen</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>Ausgehende Richtung: Von diesem Gerät werden Daten gesendet.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>Eingehende Richtung: Daten werden von diesem Gerät empfangen.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>Übertragungsprotokolle</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>Diese Einstellung bleibt bis zum nächsten Start gespeichert. Laufende Übertragungen werden fortgesetzt.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>Übertragungsprotokollierung ist aktiviert.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>Übertragungsprotokollierung ist deaktiviert.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>In den Zwischenspeicher senden</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>P2P-Direktverbindung: Direkte Übertragung zwischen Geräten.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>Relay-Übertragung: über einen Relay-Server weitergeleitet.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>Übertragungsmethode unbekannt: Es wurde keine Verbindungsmethode gespeichert.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>Übertragungsstatus: abgeschlossen.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>Übertragungsstatus: fehlgeschlagen.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>Übertragungsstatus: in Bearbeitung.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>Übertragungsstatus: wartend.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>Übertragungsaufgaben</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>Übertragungen laufen · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>Das Übertragungsaufgabenfenster ausblenden.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Suche nach Updates…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>Verfügbares Update anzeigen und installieren.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>Auf verfügbare Updates prüfen.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>Neu starten und installieren</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Erneut herunterladen</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>Update bereit</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>Für RarorUvud ist ein Update verfügbar</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>Update-Fenster schließen</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>Holen Sie sich die neuesten Funktionen und Korrekturen. Nach dem Download zum Installieren neu starten.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Aktuelle Version</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>Neueste Version</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>Details zum Update-Paket</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>Downloadgröße: {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>SHA-256-Prüfsumme</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>Der Download wird anhand seiner Größe und SHA-256-Prüfsumme geprüft. Starten Sie die App neu, um ihn zu installieren.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>Das Update später installieren.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>RarorUvud schließen und neu starten, um die Installation abzuschließen.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>Die neueste Version für diese Plattform herunterladen und prüfen.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>Diese Kopie von RarorUvud wurde als Paket installiert und kann sich nicht selbst aktualisieren. Installieren Sie die neue Version mit der Paketverwaltung Ihres Systems (zum Beispiel apt).</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>Starten Sie RarorUvud nach dem Update mit der Paketverwaltung neu, um die neue Version zu verwenden.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Verstanden</translation>
    </message>
</context>
</TS>
