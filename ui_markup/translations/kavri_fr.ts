<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>À propos de RarorUvud</translation>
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
        <translation>L&apos;outil de transfert de fichiers le plus rapide</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Site officiel</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>Fermer la fenêtre À propos.</translation>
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
        <translation>Vert pin</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>Jaune moutarde</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>Marron café</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>Gris ardoise</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>Rose poussiéreux</translation>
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
        <translation>Ajouter un appareil favori</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>Ajouter un appareil distant</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>Ajouter un appareil favori</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>Saisissez le code d’identité à 10 caractères de l’autre appareil, vérifiez-le et choisissez un nom.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>Code d&apos;identité à 10 caractères</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>Entrez le code d&apos;identité à 10 caractères partagé dans les paramètres de l&apos;autre appareil.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>Annulez l&apos;ajout d&apos;un appareil distant.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>Vérifiez et continuez</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Ajout…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>Vérifiez l&apos;identité de l&apos;appareil, puis choisissez un nom pour l&apos;ajouter aux favoris.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>Paramètres avancés</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>Liens associés</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>Annonce</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>0 élément · environ 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>0 demandes en attente · 0 transferts en cours</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>0 entrée d&apos;historique : 0 envoyée, 0 reçue</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Le nom de l&apos;appareil permet aux autres appareils de le reconnaître.</translation>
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
        <translation>Suivre la langue du système</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chinois simplifié</translation>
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
        <translation>Couleur d&apos;accent mise à jour.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>Notifications et apparence</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>Notifications de fin</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>Afficher une notification système à la fin d&apos;un transfert</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>Choisissez d&apos;afficher ou non une notification système à la fin d&apos;un transfert.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>Choisir un thème clair, sombre ou celui du système</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>Passer au thème clair.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>Thème clair utilisé.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>Passer au thème sombre.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>Thème sombre utilisé.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>Suivre le thème du système.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>Le thème suit l&apos;apparence du système.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>Couleur d&apos;accent</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>Choisissez la couleur d&apos;accent de l&apos;application.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>Choisir la langue de l&apos;application</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>Les notifications de fin de transfert sont activées.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>Les notifications de fin de transfert sont désactivées.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Sélectionner tout</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>Lors de la fermeture de la fenêtre</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>Choisissez si fermer la fenêtre quitte RarorUvud ou le laisse dans la zone de notification.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Cacher dans la barre d&apos;état système</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>Quitter RarorUvud lorsque la fenêtre se ferme.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>Laissez RarorUvud fonctionner dans la barre d&apos;état système lorsque la fenêtre se ferme.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>Fermer ce récepteur de code d&apos;appairage.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>Le serveur est injoignable. Vérifiez le réseau ou réessayez plus tard</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>Le serveur principal est temporairement en panne et en cours de réparation. Passage automatique au serveur de secours ; l&apos;envoi et la réception fonctionnent, mais certaines fonctions peuvent être ralenties ou limitées</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Créer un code d&apos;appariement temporaire pour l&apos;envoi.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Vous pouvez avoir au maximum {0} codes à la fois. Fermez un code existant ou annulez un transfert en attente.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>Confirmez l&apos;annulation de l&apos;épinglage</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>Conservez cet appareil favori.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>Confirmez la suppression de cet appareil de favoris.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>Supprimer le filtre personnalisé</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>Sélectionnez cet appareil en ligne. Les appareils hors ligne restent dans les favoris.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>Autres actions de l’appareil</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>Renommer l&apos;appareil</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>Détachez cet appareil</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>Choisissez un nom facile à reconnaître pour cet appareil.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>Entrez un nom d&apos;appareil.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>Annulez la modification du nom de l&apos;appareil.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>Enregistrez le nom de l&apos;appareil.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>Aucune tâche de transfert.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>Saisissez le code d’identité à 10 caractères de l’autre appareil, vérifiez-le et donnez-lui un nom.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>Contenu texte</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>Plusieurs fichiers</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Fichier</translation>
    </message>
</context>
<context>
    <name>FolderFilterCard</name>
    <message>
        <source>文件夹过滤规则集</source>
        <translation>Jeux de règles de filtrage des dossiers</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>Enregistrez des filtres courants et appliquez-les en ajoutant des dossiers.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>Les filtres personnalisés s&apos;enregistrent automatiquement pendant la modification.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>Les filtres intégrés se modifient aussi directement ; les changements sont enregistrés dans le filtre choisi.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>Dossiers exclus</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>Ex. : bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>Extensions exclues</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>Ex. : .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>Règles avancées</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>Nom du filtre personnalisé</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>Enregistrer comme nouveau filtre</translation>
    </message>
</context>
<context>
    <name>FolderFilterChooser</name>
    <message>
        <source>过滤</source>
        <translation>Filtrer</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Gérer</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>Aucune tâche</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>{0} tâches</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>{0} tâche</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>Ouvrir la fenêtre des tâches de transfert.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>Télécharger RarorUvud</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>Choisissez votre plateforme pour accéder à sa page de téléchargement.</translation>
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
        <translation>P2P d&apos;abord pour un chemin de transfert plus court</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>Les appareils se connectent directement si possible, ce qui réduit la latence des relais.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>Émetteur</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>P2P direct d&apos;abord</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>Récepteur</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>Si la connexion directe est limitée, un relais disponible à faible latence est utilisé automatiquement.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>Ajoutez vos propres relais dans les Réglages pour améliorer les transferts sur certains réseaux.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>Chiffrement de bout en bout du contenu des fichiers</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>Fichiers, textes et images transitent par une connexion chiffrée de bout en bout.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>Le contenu est chiffré sur l&apos;appareil émetteur et seul l&apos;appareil destinataire peut le déchiffrer.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>Les relais ne font que transmettre des données chiffrées et ne peuvent pas lire le contenu des fichiers.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Choisissez un mode de connexion selon votre connexion réseau avec l&apos;autre personne.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>Pourquoi les transferts sont rapides et sûrs</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud choisit le chemin de transfert et chiffre le contenu des fichiers en transit.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>Déroulement : choisir le contenu → l&apos;autre personne accepte → le transfert démarre</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transférer entre vos propres appareils</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transférer avec un collègue sur votre réseau local</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>Transférer entre vos propres appareils</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>Mobile et PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>Sur le même réseau local, choisissez un appareil à proximité ; ajoutez les appareils distants aux favoris.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>Ouvrez RarorUvud sur les deux appareils.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>Même réseau local : choisissez un appareil à proximité sur la page Envoyer.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>Appareil favori : ajoutez l&apos;autre personne une fois, puis sélectionnez-la directement ensuite.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>Mêmes étapes sur mobile et PC. Le transfert démarre après acceptation.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>Transférer avec un collègue sur votre réseau local</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>Appareils à proximité</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>Pour des transferts rapides avec des collègues sur le même réseau de bureau.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>Connectez les deux appareils au même réseau local.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>Sur l&apos;appareil destinataire, activez « Autoriser les personnes à proximité à me trouver » dans les Réglages.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>Actualisez la liste des appareils à proximité, choisissez celui de votre collègue et envoyez.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>L&apos;autre personne peut examiner la demande, puis l&apos;accepter ou la refuser.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>Transférer avec quelqu&apos;un à distance</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>Appareils favoris</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>Utilisez un code d&apos;appairage ponctuellement, ou enregistrez un favori pour les transferts réguliers.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>Transfert ponctuel : l&apos;expéditeur crée un code que l&apos;autre personne saisit sur la page Recevoir.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>Pour des transferts réguliers : chacun partage son code d&apos;identité depuis les Réglages.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>Sur la page Envoyer, ajoutez et vérifiez l&apos;autre personne comme appareil favori.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>Ensuite, sélectionnez directement le favori ; pour les transferts dans les deux sens, ajoutez-vous mutuellement.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>Copier le contenu du texte</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>Effacer tout l&apos;historique ?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>Supprimer les entrées d&apos;historique sélectionnées ?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>{} entrées d’historique seront supprimées. Les fichiers transférés restent sur l’appareil.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>{} entrée d’historique sera supprimée. Les fichiers transférés restent sur l’appareil.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>Annulez la suppression des entrées de l&apos;historique.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Effacer tout</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>Confirmez la suppression des entrées de l&apos;historique de cet appareil.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>Aucun historique de transfert trouvé</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>Essayez de modifier les filtres ou d&apos;effacer la recherche.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>Réduire les détails du transfert</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>Développez les détails du transfert</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Double-cliquez pour ouvrir ce fichier ou ce dossier.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>Tout</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>Afficher toutes les entrées de l&apos;historique.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>Envoyés par moi</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>Afficher uniquement les transferts envoyés.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>Reçus par moi</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>Afficher uniquement les transferts reçus.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Cliquez pour agrandir l&apos;aperçu de l&apos;image.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Gérer</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>Quitter la gestion de l&apos;historique.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>Sélectionner des entrées de l&apos;historique à supprimer.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>Sélectionner tous les résultats</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>Désélectionner les entrées des résultats actuels.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>Sélectionner toutes les entrées correspondant au filtre et à la recherche actuels.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>Supprimer la sélection ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>Supprimer les entrées de l&apos;historique sélectionnées.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Effacer tout</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>Effacer toutes les entrées de l&apos;historique enregistrées sur cet appareil.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>Historique des transferts</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>Parcourir les transferts envoyés et reçus par date</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>Réessayer ce transfert.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>Afficher ce fichier ou ce dossier dans le gestionnaire de fichiers</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>Rechercher dans l&apos;historique</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>Rechercher dans l&apos;historique par nom, détails ou nom d&apos;appareil.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>Désélectionnez cette entrée de l&apos;historique.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>Sélectionnez cette entrée de l&apos;historique.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>Contenu textuel en lecture seule de ce transfert.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>Mon code d&apos;identité</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>Partager ce code d&apos;identité afin que l&apos;autre personne puisse vérifier et vous ajouter à ses favoris.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>Copier le code d&apos;identité</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>Démarrage…</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>Copiez ce code d&apos;identité pour que l&apos;autre personne puisse ajouter cet appareil.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>Aperçu de l’image</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>Image précédente</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>Image suivante</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>Fermer l’aperçu de l’image.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Enregistrer dans un fichier</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>Demande de transfert entrante</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{} souhaite vous envoyer du contenu. Voulez-vous accepter ?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>Résumé de la demande</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Annuler ou refuser cette demande de réception.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accepter la demande et commencer à recevoir les fichiers.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>Le mode réseau local uniquement se connecte via la détection des appareils et n&apos;utilise pas de code d&apos;identité.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Annuler la saisie</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>Les appareils favoris distants évitent de saisir sans cesse des codes d&apos;appairage temporaires.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Sélectionnez un appareil</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>Identité de réception à distance effacée</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>Ce code est associé à un autre ordinateur. Le nom de l’appareil, son ID LAN et la clé de réception ont été réinitialisés ; l’ancien code et le jeton ont été effacés. Enregistrez et partagez un nouveau code. Les contacts devront peut-être confirmer à nouveau cet appareil.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>Enregistrer une nouvelle identité de réception à distance plus tard.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>Enregistrer un nouveau code</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>Générer un nouveau code d’identité et redémarrer le service de réception à distance.</translation>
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
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>Choisissez du texte, des fichiers ou des dossiers à envoyer.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Réception</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>Consulter et traiter les demandes de réception, et suivre la progression.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>Voir les envois et réceptions passés.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>Voir les cas d&apos;usage et les étapes à suivre.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>Configurer le nom de l&apos;appareil, le dossier de réception et l&apos;apparence.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Le nom de l&apos;appareil permet aux autres appareils de le reconnaître.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>L&apos;outil de transfert de fichiers le plus rapide</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>Version {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>À propos de RarorUvud</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>Recherche d&apos;appareils à proximité…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>Aucun appareil à proximité trouvé</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>Vérifiez que les appareils sont sur le même réseau</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>Connexion impossible</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>Réseau et connexion</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>État du réseau</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>Serveur principal</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Serveur de secours</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>Détection des appareils sur le réseau local</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Mode de connexion</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>Choisissez le mode de connexion selon la liaison entre votre réseau et celui de l&apos;autre personne.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>Automatique (recommandé)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>Direct de préférence ; relais si nécessaire</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>Réseau local uniquement</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>Ne trouver et ne joindre que les appareils du même réseau local</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>Direct uniquement</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>Connexions directes à distance, sans relais</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>Trafic relayé</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>Tâche en cours</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>Ce mois-ci</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>Serveurs relais personnalisés</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>En mode automatique, les serveurs personnalisés s&apos;ajoutent aux relais par défaut et servent à l&apos;envoi et à la réception.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>Saisissez l&apos;URL d&apos;un serveur relais</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Ajouter</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>Avis</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>Fermer ce message.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>Ouvrez l&apos;emplacement des fichiers ou dossiers de cette tâche.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>En attente</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>Créer un code d&apos;appariement temporaire pour l&apos;envoi.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>Vous pouvez avoir au maximum {0} codes à la fois. Fermez un code existant ou annulez un transfert en attente.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>Cliquez pour agrandir l&apos;aperçu de l&apos;image.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>Motifs génériques</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>Ex. : *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>* correspond à un niveau ; ** peut traverser plusieurs dossiers.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Annuler cette tâche de réception de code d&apos;appairage.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>Quitter RarorUvud ?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>Quitter l&apos;application annulera toutes les tâches en cours.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>Continuez à utiliser RarorUvud</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>Retournez à l&apos;application et poursuivez les tâches en cours.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>Quitter et annuler les tâches</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>Annulez les tâches en cours et quittez l&apos;application.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>Réception</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>Dossier de réception</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>Les fichiers reçus sont enregistrés ici</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>Choisissez le dossier pour les fichiers reçus.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>Choisissez où enregistrer les fichiers reçus.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>Ouvrir le dossier de réception actuel dans le gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>Ouvrir le dossier de réception actuel.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>Acceptation automatique</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>Accepter automatiquement les demandes de transfert sans confirmation</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>Activé, les demandes de transfert entrantes sont acceptées automatiquement.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>L&apos;acceptation automatique est activée.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>L&apos;acceptation automatique est désactivée.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>Entrez le code d&apos;appariement de l&apos;expéditeur pour recevoir des fichiers.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Réception</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>Réception LAN</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>La réception LAN est en cours d&apos;exécution sur cet appareil</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>La réception LAN n&apos;a pas encore démarré sur cet appareil</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>Recevez avec un code d&apos;appairage</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>Après l’association, attendez une demande et vérifiez son résumé avant d’accepter.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>Demandes en attente · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>Dernier texte reçu</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>Aucune tâche pour le moment. Les demandes qui nécessitent votre approbation apparaîtront ici.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>Recevez avec un code d&apos;appairage</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>Entrez le code d&apos;appariement de 6 à 8 caractères de l&apos;expéditeur en utilisant uniquement A à Z et 0 à 9.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>Code d&apos;appariement à 6–8 caractères</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>Entrez 6 à 8 lettres de A à Z ou des chiffres de 0 à 9. Les lettres minuscules sont converties en majuscules.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>Annuler la réception avec un code d&apos;appairage.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>Connectez-vous à l&apos;expéditeur et attendez une demande de réception.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>Actualiser les appareils</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>Actualisez la liste des appareils à proximité.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>Supprimez ce serveur de relais</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation> veut vous envoyer</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>Annuler ou refuser cette demande de réception.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>Accepter la demande et commencer à recevoir les fichiers.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>Annuler cette tâche de réception de code d&apos;appairage.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>Restaurer les valeurs intégrées</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>Modifié</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>Mise en attente…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>Envoyer en attente</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>Internet indisponible, mais vous pouvez toujours envoyer vers les appareils proches par le réseau local.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>Ajoutez d’abord le contenu à envoyer.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Chiffré sur le serveur ; le destinataire pourra le récupérer lorsqu’il sera en ligne</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>Envoyer {0} B de texte, {1} images, {2} fichiers et {3} dossiers à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>Envoyer {0} B de texte, {1} image, {2} fichiers et {3} dossiers à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>Envoyer {0} B de texte, {1} images, {2} fichier et {3} dossiers à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>Envoyer {0} B de texte, {1} images, {2} fichiers et {3} dossier à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>Envoyer {0} B de texte, {1} image, {2} fichier et {3} dossiers à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>Envoyer {0} B de texte, {1} image, {2} fichiers et {3} dossier à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>Envoyer {0} B de texte, {1} images, {2} fichier et {3} dossier à {4}</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>Envoyer {0} B de texte, {1} image, {2} fichier et {3} dossier à {4}</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Sélectionnez un appareil</translation>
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
        <translation>Contenu</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>Texte (facultatif)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>Texte : {0} B, {1} images</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>Texte : {0} B, {1} image</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>Données du texte : {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>Entrez le texte à envoyer…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>Déposez les fichiers ici ou utilisez les boutons ci-dessous</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>Vous pouvez aussi déposer les fichiers dans cette liste</translation>
    </message>
</context>
<context>
    <name>SendDevicePanel</name>
    <message>
        <source>设备</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>还没选择设备</source>
        <translation>Aucun appareil sélectionné</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>Favoris ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>Proches ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>Code d’association</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>Double-cliquez pour ouvrir ce fichier ou ce dossier.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>Supprimez cet élément de la liste d&apos;envoi.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>Envoyer directement</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>Transfert pair à pair ; le destinataire le reçoit immédiatement</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>Envoyer en attente</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>Chiffré sur le serveur ; le destinataire pourra le récupérer lorsqu’il sera en ligne</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>Choisir le mode d’envoi</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>Envoyer</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>Compris</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>Première utilisation ?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>Suivez ces 3 étapes pour envoyer des fichiers :</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① Choisir le contenu</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② Choisir un destinataire</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ Envoyer</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>Actif</translation>
    </message>
</context>
<context>
    <name>SettingsDeviceCard</name>
    <message>
        <source>设备</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>Nom affiché aux autres appareils</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>Le nom de l&apos;appareil permet aux autres appareils de le reconnaître.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>Définissez le nom sous lequel les autres appareils voient celui-ci.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>Confirmez le nom de l&apos;appareil</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>Me rendre visible à proximité</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>Autoriser les appareils RarorUvud du même réseau local à trouver celui-ci</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>Activé, les appareils proches trouvent celui-ci sur le réseau local. Désactivé, il trouve toujours les autres.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>Utiliser la détection améliorée des appareils</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>Peut améliorer la détection sur le réseau local (droits d&apos;administrateur requis).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>Vérifie le pare-feu à l&apos;activation ; ne demande les droits d&apos;administrateur qu&apos;en cas de besoin.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>La détection sur le réseau local est activée.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>La détection sur le réseau local est désactivée.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>La détection améliorée des appareils est activée.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>La détection améliorée des appareils est désactivée.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>Gérer les informations de l&apos;appareil, les préférences de réception et l&apos;apparence</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>Utilisez la flèche pour mettre des fichiers en attente. Le destinataire pourra les récupérer lorsqu’il sera en ligne.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>Annuler ce transfert sortant.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>Annuler ce transfert entrant.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} des {0} fichiers terminés · {2} restants</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} sur {0} fichier terminé · {2} restants</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} des {0} fichiers terminés · {2} restant</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} sur {0} fichier terminé · {2} restant</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1} des {0} éléments terminés · {2} restants</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1} sur {0} élément terminé · {2} restants</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1} des {0} éléments terminés · {2} restant</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1} sur {0} élément terminé · {2} restant</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>Réduire les détails du transfert</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>Développez les détails du transfert</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>Éléments terminés</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>Éléments ayant échoué</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Annulation</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>Éléments annulés</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>Refusées par le destinataire</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>Réception</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>Direction sortante : des données sont envoyées depuis cet appareil.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>Direction entrante : les données sont reçues par cet appareil.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>Journaux de transfert</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>Ce réglage sera conservé au prochain démarrage. Les transferts en cours continuent.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>La journalisation des transferts est activée.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>La journalisation des transferts est désactivée.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>Envoyer en attente</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>Connexion directe P2P : transfert direct entre appareils.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>Transfert par relais : acheminé via un serveur relais.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>Méthode de transfert inconnue : aucune méthode de connexion n&apos;a été enregistrée.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>Statut du transfert : terminé.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>État du transfert : échoué.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>État du transfert : en cours.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>Statut du transfert : en attente.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>Tâches de transfert</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>Transferts en cours · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>Masquer la fenêtre des tâches de transfert.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Recherche des mises à jour…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>Voir et installer la mise à jour disponible.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>Rechercher les mises à jour disponibles.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>Redémarrer et installer</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>Téléchargement…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Télécharger à nouveau</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>Mise à jour prête</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>Une mise à jour de RarorUvud est disponible</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>Fermer la fenêtre de mise à jour</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>Profitez des dernières fonctions et corrections. Après le téléchargement, redémarrez pour installer.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Version actuelle</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>Dernière version</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>Détails du paquet de mise à jour</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>Taille du téléchargement : {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>Somme de contrôle SHA-256</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>Le téléchargement sera vérifié d’après sa taille et sa somme SHA-256. Redémarrez l’application pour l’installer.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>Installer la mise à jour plus tard.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>Fermer et redémarrer RarorUvud pour terminer l’installation.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>Télécharger et vérifier la dernière version pour cette plateforme.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>Cette copie de RarorUvud a été installée par un paquet et ne peut pas se mettre à jour elle-même. Installez la nouvelle version avec le gestionnaire de paquets du système (par exemple apt).</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>Après la mise à jour avec le gestionnaire de paquets, redémarrez RarorUvud pour utiliser la nouvelle version.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Compris</translation>
    </message>
</context>
</TS>
