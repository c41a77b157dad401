<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>About RarorUvud</translation>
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
        <translation>The fastest file transfer tool</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Official website</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>Close the About dialog.</translation>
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
        <translation>Pine Green</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>Mustard Yellow</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>Coffee Brown</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>Slate Gray</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>Dusty Pink</translation>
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
        <translation>Add favorite device</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>Add remote device</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>Add favorite device</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>Enter the other device’s 10-character identity code, verify it, then choose a name.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>10-character identity code</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>Enter the 10-character identity code shared from the other device&apos;s Settings.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>Cancel adding a remote device.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>Verify and continue</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Adding…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>Verify the device identity, then choose a name to add it to favorites.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>Advanced settings</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>Related links</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>Announcement</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>0 items · about 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>0 pending requests · 0 transfers in progress</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>0 history entries: 0 sent, 0 received</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Other devices use the device name to identify this device.</translation>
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
        <translation>Follow system language</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Simplified Chinese</translation>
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
        <translation>Accent color updated.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>Notifications and appearance</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>Completion notifications</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>Show a system notification when a transfer completes</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>Choose whether to show a system notification when a transfer completes.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>Choose light, dark, or system theme</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>Switch to the light theme.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>Use the light theme.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>Switch to the dark theme.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>Use the dark theme.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>Follow the system theme.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>The theme follows your system appearance.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>Accent color</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>Choose the app&apos;s accent color.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>Choose the language used in the app</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>Transfer completion notifications are on.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>Transfer completion notifications are off.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>When closing the window</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>Choose whether closing the window exits RarorUvud or leaves it in the system tray.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Hide to tray</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>Exit RarorUvud when the window closes.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>Keep RarorUvud running in the system tray when the window closes.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>Close this pairing-code receiver.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>The server is unavailable. Check your network or try again later.</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>The primary server is temporarily down and being repaired. We&apos;ve switched to the backup server automatically. File transfers are working normally; some features may be affected or delayed.</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Create a temporary pairing code for sending.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>You can have up to {0} pairing codes at once. Close an existing code or cancel a waiting transfer.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>Confirm unpinning</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>Keep this favorite device.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>Confirm removing this device from favorites.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>Delete custom scheme</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>Select this device while online. Offline devices remain in favorites.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>More device actions</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>Rename device</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>Unpin this device</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>Choose an easy-to-recognize name for this device.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>Enter a device name.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>Cancel editing the device name.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>Save the device name.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>No transfer tasks.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>Enter the other device’s 10-character identity code, verify it, and name it.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>Text content</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>Multiple files</translation>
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
        <translation>Folder filter rulesets</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>Save common filters and apply them when adding folders.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>Custom schemes save automatically as you edit them.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>Built-in schemes can be edited directly; changes are saved to the selected scheme.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>Excluded folders</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>For example: bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>Excluded extensions</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>For example: .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>Advanced rules</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>Custom scheme name</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>Save as new scheme</translation>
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
        <translation>Manage</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>No tasks</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>{0} tasks</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>{0} task</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>Open the transfer task window.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>Download RarorUvud</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>Choose your platform to visit its download page.</translation>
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
        <translation>P2P first for a shorter transfer path</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>Devices connect directly when possible, reducing relay latency.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>P2P direct connection first</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>Receiver</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>If direct transfer is unavailable, use a low-latency relay.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>Add a relay in Settings to improve transfers on a specific network.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>End-to-end encryption for file contents</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>Files, text, and images are transferred over an end-to-end encrypted connection.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>Content is encrypted on the sending device and can only be decrypted by the receiving device.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>Relays only forward encrypted data and cannot read file contents.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Choose a connection method based on your network connection to the other person.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>Why transfers are fast and secure</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud selects a transfer path and encrypts file contents in transit.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>Transfer flow: choose content → the other person approves → transfer starts</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transfer between your own devices</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transfer with a coworker on your local network</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transfer between your own devices</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>Phone and PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>Select nearby devices on the same LAN; add remote devices to favorites.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>Open RarorUvud on both devices.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>Same local network: select a nearby device on the Send page.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>Favorite device: add the other person once, then select them directly next time.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>Same steps on phones and PCs. Transfer starts after approval.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transfer with a coworker on your local network</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>Nearby devices</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>For quick transfers with coworkers on the same office network.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>Connect both devices to the same local network.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>On the receiving device, enable “Allow nearby people to find me” in Settings.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>Refresh the nearby devices list, select your coworker&apos;s device, and send.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>The other person can review the request and approve or decline it.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>Transfer with someone remotely</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>Favorite devices</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>Use a code once, or save a favorite device for regular transfers.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>One-time transfer: the sender creates a code for the receiver to enter.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>For regular transfers: both people share their identity code from Settings.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>Add and verify the other person as a favorite device on the Send page.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>Add and select the other device. For two-way transfers, add each other on both devices.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>Copy text content</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>Clear all history?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>Delete selected history entries?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>This removes {} history entries. Transferred files stay on this device.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>This removes {} history entry. Transferred files stay on this device.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>Cancel deleting history entries.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>Confirm deleting history entries from this device.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>No transfer history found</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>Try changing the filters or clearing the search.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>Collapse transfer details</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>Expand transfer details</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Double-click to open this file or folder.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>Show all history entries.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>Sent by me</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>Show sent transfers only.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>Received by me</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>Show received transfers only.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Click to enlarge the image preview.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>Exit history management.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>Select history entries for deletion.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>Select all results</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>Deselect entries in the current results.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>Select all entries matching the current filter and search.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>Delete selected ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>Delete the selected history entries.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>Clear all history entries stored on this device.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>Transfer history</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>Browse sent and received transfers by date</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>Retry this transfer.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>Show this file or folder in the file manager</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>Search history</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>Search history by name, details, or device name.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>Deselect this history entry.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>Select this history entry.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>Read-only text content from this transfer.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>My identity code</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>Share this identity code so the other person can verify and add you to their favorites.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>Copy identity code</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>Starting…</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>Copy this identity code so the other person can add this device.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>Image preview</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Previous image</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Next image</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>Close image preview.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Save to file</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>Incoming transfer request</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{} wants to send you content. Do you want to accept?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>Request summary</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Cancel or decline this receive request.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accept the request and start receiving files.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>LAN-only mode connects through device discovery and does not use identity codes.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>Favorite remote devices save you from re-entering a temporary pairing code.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Select a device</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>Remote receive identity cleared</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>This identity code is bound to another computer. The local device name, LAN device ID, and receive identity key were reset, and the old code and token were cleared. Register and share a new code; contacts may need to confirm this device again.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>Register a new remote receive identity later.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>Register a new code</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>Generate a new identity code and restart the remote receive service.</translation>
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
        <translation>Send</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>Choose text, files, or folders to send.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>Review receive requests and track transfer progress.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>History</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>Browse past sent and received transfers.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>View transfer scenarios and the steps for each one.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>Configure the device name, receive folder, and theme.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Other devices use the device name to identify this device.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>The fastest file transfer tool</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>Version {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>About RarorUvud</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>Searching for nearby devices…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>No nearby devices found</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>Make sure the devices are on the same network</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>Cannot connect</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>Network and connection</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>Network status</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>Primary server</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Backup server</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>LAN device discovery</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Connection mode</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Choose a connection method based on your network connection to the other person.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automatic (recommended)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>Prefer direct; use a relay when needed</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>LAN only</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>Discover and connect only to devices on the same LAN</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>Direct only</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>Allow remote direct connections without relays</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>Relay traffic</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>Current task</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>Custom relay servers</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>Custom relay servers are added to the default relays and used for sending and receiving in Automatic mode.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>Enter a relay server URL</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>Close this message.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>Open the location for this task&apos;s files or folders.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Create a temporary pairing code for sending.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>You can have up to {0} pairing codes at once. Close an existing code or cancel a waiting transfer.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Click to enlarge the image preview.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>Wildcard patterns</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>For example: *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>* matches one path level; ** can cross folder levels.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Cancel this pairing-code receive task.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>Quit RarorUvud?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>Quitting the app will cancel all tasks in progress.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>Keep using RarorUvud</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>Return to the app and continue current tasks.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>Quit and cancel tasks</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>Cancel tasks in progress and quit the app.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>Receive folder</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>Received files are saved here</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>Choose the folder for received files.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>Choose where received files are saved.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>Open the current receive folder in the file manager.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>Open the current receive folder.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>Auto-accept</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>Accept transfer requests automatically without asking</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>When enabled, incoming transfer requests are accepted automatically.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>Auto-accept is on.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>Auto-accept is off.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>Enter the pairing code from the sender to receive files.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>LAN receiving</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>LAN receiving is running on this device</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>LAN receiving has not started on this device yet</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>Receive with a pairing code</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>After pairing, wait for a request and review its summary before accepting.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>Pending requests · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>Last received text</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>No tasks yet. Requests that need your approval will appear here.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>Receive with a pairing code</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>Enter the sender&apos;s 6–8 character pairing code using A–Z and 0–9 only.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>6–8 character pairing code</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>Enter 6–8 letters A–Z or digits 0–9. Lowercase letters are converted to uppercase.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>Cancel receiving with a pairing code.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>Connect to the sender and wait for a receive request.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>Refresh devices</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>Refresh the nearby devices list.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>Remove this relay server</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation> wants to send you</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Cancel or decline this receive request.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accept the request and start receiving files.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Cancel this pairing-code receive task.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>Restore built-in defaults</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>Modified</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>Staging…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>Send to staging</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>Internet is unavailable, but you can still send to nearby devices over your local network.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>Add content before sending.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Encrypted on the server; the recipient can retrieve it when online</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>Send {0} B of text, {1} images, {2} files, and {3} folders to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>Send {0} B of text, {1} image, {2} files, and {3} folders to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>Send {0} B of text, {1} images, {2} file, and {3} folders to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>Send {0} B of text, {1} images, {2} files, and {3} folder to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>Send {0} B of text, {1} image, {2} file, and {3} folders to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>Send {0} B of text, {1} image, {2} files, and {3} folder to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>Send {0} B of text, {1} images, {2} file, and {3} folder to {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>Send {0} B of text, {1} image, {2} file, and {3} folder to {4}</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Select a device</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>SendContentPanel</name>
    <message>
        <source>内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>Text (optional)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>Text {0} B, {1} images</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>Text {0} B, {1} image</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>Text data: {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>Enter text to send…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>Drop files here, or use the buttons below to add them</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>You can also drop files into this list</translation>
    </message>
</context>
<context>
    <name>SendDevicePanel</name>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>还没选择设备</source>
        <translation>No device selected yet</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>Favorites ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>Nearby ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>Pairing code</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Double-click to open this file or folder.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>Remove this item from the send list.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>Send directly</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>Peer-to-peer transfer; the recipient gets it immediately</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>Send to staging</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Encrypted on the server; the recipient can retrieve it when online</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>Choose how to send</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>First time?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>Follow these 3 steps to send files:</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① Choose what to send</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② Choose a recipient</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ Click Send</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>Active</translation>
    </message>
</context>
<context>
    <name>SettingsDeviceCard</name>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>Name shown to other devices</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Other devices use the device name to identify this device.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>Set the name other devices see for this device.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>Confirm device name</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>Let nearby people find me</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>Allow RarorUvud devices on the same local network to find this device</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>When on, nearby devices can find this one on the LAN. It can still find others when off.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>Use enhanced device discovery</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>May improve LAN discovery (admin permission required).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>Checks the firewall when enabled; requests admin approval only if needed.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>LAN discovery is on.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>LAN discovery is off.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>Enhanced device discovery is on.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>Enhanced device discovery is off.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>Manage device details, receive preferences, and appearance</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>Use the arrow to send files to staging. The recipient can retrieve them when online.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>Cancel this outgoing transfer.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>Cancel this incoming transfer.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} of {0} files complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} of {0} file complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} of {0} files complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} of {0} file complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} of {0} items complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} of {0} item complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} of {0} items complete · {2} remaining</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} of {0} item complete · {2} remaining</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>Collapse transfer details</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>Expand transfer details</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>Completed items</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>Failed items</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Canceling</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>Canceled items</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>Declined by receiver</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>Receiving</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>Outgoing direction: data is being sent from this device.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>Incoming direction: data is being received by this device.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>Transfer logs</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>This setting is saved for the next launch. Active transfers continue.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>Transfer logging is on.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>Transfer logging is off.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>Send to staging</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>P2P direct connection: transfer directly between devices.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>Relay transfer: routed through a relay server.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>Transfer method unknown: no connection method was saved.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>Transfer status: complete.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>Transfer status: failed.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>Transfer status: in progress.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>Transfer status: waiting.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>Transfer tasks</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>Transfers in progress · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>Hide the transfer task window.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>View and install the available update.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>Check for available updates.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>Restart and install</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>Downloading…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Download again</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>Update ready</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>An update for RarorUvud is available</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>Close the update window</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>Get the latest features and fixes. Restart now to install after downloading.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Current version</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>Latest version</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>Update package details</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>Download size: {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>SHA-256 checksum</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>The download will be checked against its size and SHA-256 checksum. Restart the app to install it.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>Install the update later.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>Close and restart RarorUvud to finish installing.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>Download and verify the latest version for this platform.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>This copy of RarorUvud was installed by a package and cannot update itself. Install the new version with your system’s package manager (for example apt).</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>After updating with the package manager, restart RarorUvud to use the new version.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
</TS>
