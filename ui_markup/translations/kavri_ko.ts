<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="zh_CN">
<context>
    <name>AboutCard</name>
    <message>
        <source>关于 RarorUvud</source>
        <translation>RarorUvud 정보</translation>
    </message>
    <message>
        <source>版本 %1 · %2</source>
        <translation>버전 %1 · %2</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>版本 {0}</source>
        <translation>버전 {0}</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>가장 빠른 파일 전송 도구</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>공식 웹사이트</translation>
    </message>
    <message>
        <source>© 2025 RarorUvud</source>
        <translation>© 2025 RarorUvud</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>닫다</translation>
    </message>
    <message>
        <source>关闭关于窗口。</source>
        <translation>정보 창을 닫습니다.</translation>
    </message>
</context>
<context>
    <name>AccentNames</name>
    <message>
        <source>雾蓝</source>
        <translation>미스티 블루</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>미스티 퍼플</translation>
    </message>
    <message>
        <source>陶土橙</source>
        <translation>테라코타 오렌지</translation>
    </message>
    <message>
        <source>雾玫</source>
        <translation>더스티 로즈</translation>
    </message>
    <message>
        <source>松绿</source>
        <translation>파인 그린</translation>
    </message>
    <message>
        <source>芥末黄</source>
        <translation>머스타드 옐로우</translation>
    </message>
    <message>
        <source>咖啡棕</source>
        <translation>커피브라운</translation>
    </message>
    <message>
        <source>石板灰</source>
        <translation>슬레이트 그레이</translation>
    </message>
    <message>
        <source>豆沙粉</source>
        <translation>더스티 핑크</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>청록색</translation>
    </message>
</context>
<context>
    <name>AddDeviceButton</name>
    <message>
        <source>添加常用设备</source>
        <translation>즐겨찾는 장치 추가</translation>
    </message>
    <message>
        <source>添加远程设备</source>
        <translation>원격 장치 추가</translation>
    </message>
</context>
<context>
    <name>AddPairedDeviceDialog</name>
    <message>
        <source>添加常用设备</source>
        <translation>즐겨찾는 장치 추가</translation>
    </message>
    <message>
        <source>输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。</source>
        <translation>상대 기기의 10자리 ID를 입력해 확인한 뒤 이름을 선택하세요.</translation>
    </message>
    <message>
        <source>10 位身份码</source>
        <translation>10자리 식별 코드</translation>
    </message>
    <message>
        <source>输入对方在设置页分享的 10 位身份码。</source>
        <translation>다른 기기의 설정에서 공유한 10자리 식별 코드를 입력하세요.</translation>
    </message>
    <message>
        <source>取消添加远程设备。</source>
        <translation>원격 장치 추가를 취소합니다.</translation>
    </message>
    <message>
        <source>验证并继续</source>
        <translation>확인하고 계속하세요</translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>첨가…</translation>
    </message>
    <message>
        <source>验证设备身份后继续设置名称并加入常用设备。</source>
        <translation>장치 ID를 확인한 후 이름을 선택하여 즐겨찾기에 추가하세요.</translation>
    </message>
</context>
<context>
    <name>AdvancedCard</name>
    <message>
        <source>高级设置</source>
        <translation>고급 설정</translation>
    </message>
</context>
<context>
    <name>AnnouncementLinks</name>
    <message>
        <source>相关链接</source>
        <translation>관련 링크</translation>
    </message>
</context>
<context>
    <name>AnnouncementWindow</name>
    <message>
        <source>公告</source>
        <translation>공지</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>닫다</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>就绪</source>
        <translation>준비됨</translation>
    </message>
    <message>
        <source>共 0 项 · 约 0 B</source>
        <translation>항목 0개 · 약 0 B</translation>
    </message>
    <message>
        <source>0 个请求待接受 · 0 个传输正在进行中</source>
        <translation>대기 중인 요청 0개 · 진행 중인 전송 0개</translation>
    </message>
    <message>
        <source>共 0 条历史记录，发送 0 条，接收 0 条</source>
        <translation>기록 0개: 보냄 0개, 받음 0개</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>기기 이름은 다른 기기가 이 기기를 알아보는 데 쓰입니다.</translation>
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
        <translation>시스템 언어 따르기</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>중국어(간체)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>영어</translation>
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
        <translation>강조 색상이 업데이트되었습니다.</translation>
    </message>
    <message>
        <source>通知与外观</source>
        <translation>알림 및 모양</translation>
    </message>
    <message>
        <source>完成通知</source>
        <translation>완료 알림</translation>
    </message>
    <message>
        <source>传输完成时显示系统通知</source>
        <translation>전송이 끝나면 시스템 알림을 표시합니다</translation>
    </message>
    <message>
        <source>控制传输完成后是否显示系统通知。</source>
        <translation>전송이 끝났을 때 시스템 알림을 표시할지 선택합니다.</translation>
    </message>
    <message>
        <source>界面主题</source>
        <translation>테마</translation>
    </message>
    <message>
        <source>选择浅色、深色或跟随系统</source>
        <translation>밝게, 어둡게 또는 시스템 테마 선택</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>밝게</translation>
    </message>
    <message>
        <source>切换到浅色主题。</source>
        <translation>밝은 테마로 전환합니다.</translation>
    </message>
    <message>
        <source>使用浅色界面主题。</source>
        <translation>밝은 테마를 사용합니다.</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>어둡게</translation>
    </message>
    <message>
        <source>切换到暗色主题。</source>
        <translation>어두운 테마로 전환합니다.</translation>
    </message>
    <message>
        <source>使用暗色界面主题。</source>
        <translation>어두운 테마를 사용합니다.</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>시스템</translation>
    </message>
    <message>
        <source>跟随 Windows 系统主题。</source>
        <translation>시스템 테마를 따릅니다.</translation>
    </message>
    <message>
        <source>界面主题跟随系统外观。</source>
        <translation>테마가 시스템 모양을 따릅니다.</translation>
    </message>
    <message>
        <source>强调色</source>
        <translation>강조 색상</translation>
    </message>
    <message>
        <source>选择应用界面的主色调</source>
        <translation>앱의 강조 색상을 선택합니다.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>选择应用显示语言</source>
        <translation>앱에서 사용할 언어 선택</translation>
    </message>
    <message>
        <source>传输完成通知已开启。</source>
        <translation>전송 완료 알림이 켜져 있습니다.</translation>
    </message>
    <message>
        <source>传输完成通知已关闭。</source>
        <translation>전송 완료 알림이 꺼져 있습니다.</translation>
    </message>
</context>
<context>
    <name>ClipboardPasteTextEdit</name>
    <message>
        <source>剪切</source>
        <translation>자르다</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>붙여넣기</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>모두 선택</translation>
    </message>
</context>
<context>
    <name>CloseBehaviourRow</name>
    <message>
        <source>关闭窗口时</source>
        <translation>창을 닫을 때</translation>
    </message>
    <message>
        <source>选择关闭窗口后退出程序，或继续在系统托盘运行。</source>
        <translation>창을 닫을 때 RarorUvud를 종료할지 트레이에서 계속 실행할지 선택하세요.</translation>
    </message>
    <message>
        <source>直接退出</source>
        <translation>바로 종료</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>트레이에 숨기기</translation>
    </message>
    <message>
        <source>关闭窗口时直接退出 RarorUvud。</source>
        <translation>창이 닫히면 RarorUvud를 종료합니다.</translation>
    </message>
    <message>
        <source>关闭窗口后，RarorUvud 将继续在系统托盘运行。</source>
        <translation>창이 닫힐 때 시스템 트레이에서 RarorUvud를 계속 실행하세요.</translation>
    </message>
</context>
<context>
    <name>ClosePairingCodeButton</name>
    <message>
        <source>关闭此配对码接收入口。</source>
        <translation>이 페어링 코드 수신기를 닫습니다.</translation>
    </message>
</context>
<context>
    <name>ContentColumn</name>
    <message>
        <source>服务器无法连接，请检查网络或稍后重试</source>
        <translation>서버에 연결할 수 없습니다. 네트워크를 확인하거나 나중에 다시 시도하세요</translation>
    </message>
    <message>
        <source>主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时</source>
        <translation>기본 서버에 일시적인 장애가 있어 복구 중입니다. 백업 서버로 자동 전환했습니다. 파일 송수신은 정상이지만 일부 기능이 영향을 받거나 지연될 수 있습니다</translation>
    </message>
</context>
<context>
    <name>CreatePairingCodeButton</name>
    <message>
        <source>创建</source>
        <translation>만들기</translation>
    </message>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>전송을 위한 임시 페어링 코드를 생성하세요.</translation>
    </message>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>페어링 코드는 동시에 최대 {0}개까지 만들 수 있습니다. 기존 코드를 닫거나 대기 중인 전송을 취소하세요.</translation>
    </message>
</context>
<context>
    <name>DeleteDeviceDialog</name>
    <message>
        <source>确认取消固定</source>
        <translation>고정 해제 확인</translation>
    </message>
    <message>
        <source>保留此常用设备。</source>
        <translation>이 즐겨 사용하는 장치를 유지하세요.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>确认从常用设备中移除。</source>
        <translation>즐겨찾기에서 이 장치를 제거하는지 확인하세요.</translation>
    </message>
</context>
<context>
    <name>DeleteSchemeButton</name>
    <message>
        <source>删除自定义方案</source>
        <translation>사용자 지정 규칙 삭제</translation>
    </message>
</context>
<context>
    <name>DeviceCardTooltipArea</name>
    <message>
        <source>在线时选择此设备；离线设备会保留在常用列表。</source>
        <translation>온라인 상태에서 이 장치를 선택하세요. 오프라인 장치는 즐겨찾기에 남아 있습니다.</translation>
    </message>
</context>
<context>
    <name>DeviceMoreButton</name>
    <message>
        <source>更多设备操作</source>
        <translation>기기 추가 작업</translation>
    </message>
    <message>
        <source>修改设备名称</source>
        <translation>장치 이름 바꾸기</translation>
    </message>
    <message>
        <source>取消固定此设备</source>
        <translation>이 기기를 고정 해제하세요</translation>
    </message>
</context>
<context>
    <name>DeviceNameDialog</name>
    <message>
        <source>给此设备设置一个容易识别的名称。</source>
        <translation>이 장치에 대해 인식하기 쉬운 이름을 선택하십시오.</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>장치 이름</translation>
    </message>
    <message>
        <source>请输入设备名称。</source>
        <translation>장치 이름을 입력하세요.</translation>
    </message>
    <message>
        <source>取消编辑设备名称。</source>
        <translation>장치 이름 편집을 취소합니다.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>좋아요</translation>
    </message>
    <message>
        <source>保存设备名称。</source>
        <translation>장치 이름을 저장합니다.</translation>
    </message>
</context>
<context>
    <name>DialogCancelButton</name>
    <message>
        <source>取消</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>EmptyTaskNotice</name>
    <message>
        <source>暂无传输任务</source>
        <translation>전송 작업이 없습니다.</translation>
    </message>
</context>
<context>
    <name>FavoritesIdentityHint</name>
    <message>
        <source>输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。</source>
        <translation>상대 기기의 10자리 ID를 입력해 확인하고 이름을 지정하세요.</translation>
    </message>
</context>
<context>
    <name>FileRowIcon</name>
    <message>
        <source>文件夹</source>
        <translation>폴더</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>이미지</translation>
    </message>
    <message>
        <source>文本内容</source>
        <translation>텍스트 내용</translation>
    </message>
    <message>
        <source>多个文件</source>
        <translation>여러 파일</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>파일</translation>
    </message>
</context>
<context>
    <name>FolderFilterCard</name>
    <message>
        <source>文件夹过滤规则集</source>
        <translation>폴더 필터 규칙 세트</translation>
    </message>
    <message>
        <source>保存常用过滤规则，添加文件夹时可直接套用。</source>
        <translation>자주 쓰는 필터를 저장하고 폴더를 추가할 때 적용합니다.</translation>
    </message>
    <message>
        <source>自定义方案修改后会自动保存。</source>
        <translation>사용자 지정 규칙은 편집하면 자동으로 저장됩니다.</translation>
    </message>
    <message>
        <source>内置方案也可以直接编辑，修改会保存到当前方案。</source>
        <translation>기본 규칙도 바로 편집할 수 있으며 변경 사항은 선택한 규칙에 저장됩니다.</translation>
    </message>
    <message>
        <source>排除文件夹</source>
        <translation>제외할 폴더</translation>
    </message>
    <message>
        <source>例如 bin, obj, node_modules</source>
        <translation>예: bin, obj, node_modules</translation>
    </message>
    <message>
        <source>排除扩展名</source>
        <translation>제외할 확장자</translation>
    </message>
    <message>
        <source>例如 .dll, .exe, .pdb</source>
        <translation>예: .dll, .exe, .pdb</translation>
    </message>
    <message>
        <source>高级规则</source>
        <translation>고급 규칙</translation>
    </message>
    <message>
        <source>自定义方案名称</source>
        <translation>사용자 지정 규칙 이름</translation>
    </message>
    <message>
        <source>另存为新方案</source>
        <translation>새 규칙으로 저장</translation>
    </message>
</context>
<context>
    <name>FolderFilterChooser</name>
    <message>
        <source>过滤</source>
        <translation>필터</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>관리</translation>
    </message>
</context>
<context>
    <name>FooterTasksButton</name>
    <message>
        <source>无任务</source>
        <translation>작업 없음</translation>
    </message>
    <message>
        <source>{0} 个任务</source>
        <translation>작업 {0}개</translation>
    </message>
    <message>
        <source>{0} 个任务 #one:0</source>
        <translation>작업 {0}개</translation>
    </message>
    <message>
        <source>打开传输任务窗口。</source>
        <translation>전송 작업 창을 엽니다.</translation>
    </message>
</context>
<context>
    <name>HelpDownloadSection</name>
    <message>
        <source>客户端下载</source>
        <translation>RarorUvud 다운로드</translation>
    </message>
    <message>
        <source>选择你的设备平台，前往对应下载页面。</source>
        <translation>플랫폼을 선택하면 해당 다운로드 페이지로 이동합니다.</translation>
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
        <translation>P2P 우선으로 더 짧은 전송 경로</translation>
    </message>
    <message>
        <source>双方设备尽量直接连接，减少中转延迟。</source>
        <translation>가능하면 기기끼리 직접 연결해 중계 지연을 줄입니다.</translation>
    </message>
    <message>
        <source>发送设备</source>
        <translation>송신 기기</translation>
    </message>
    <message>
        <source>P2P 直连优先</source>
        <translation>P2P 직접 연결 우선</translation>
    </message>
    <message>
        <source>接收设备</source>
        <translation>수신 기기</translation>
    </message>
    <message>
        <source>直连受限时，自动使用延迟较低的可用中继继续传输。</source>
        <translation>직접 연결이 제한되면 지연이 적은 사용 가능한 릴레이를 자동으로 사용해 전송을 계속합니다.</translation>
    </message>
    <message>
        <source>可在设置中添加自定义中继，改善特定网络下的中转表现。</source>
        <translation>&apos;설정&apos;에서 사용자 지정 릴레이를 추가해 특정 네트워크의 중계 성능을 높일 수 있습니다.</translation>
    </message>
    <message>
        <source>文件内容端到端加密</source>
        <translation>파일 내용 종단 간 암호화</translation>
    </message>
    <message>
        <source>文件、文本和图片都通过端到端加密连接传输。</source>
        <translation>파일, 텍스트, 이미지는 모두 종단 간 암호화된 연결로 전송됩니다.</translation>
    </message>
    <message>
        <source>内容在发送设备加密，只能由接收设备解密。</source>
        <translation>내용은 보내는 기기에서 암호화되며 받는 기기에서만 복호화할 수 있습니다.</translation>
    </message>
    <message>
        <source>中继只转发加密数据，无法读取文件内容。</source>
        <translation>릴레이는 암호화된 데이터만 전달하며 파일 내용을 읽을 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>帮助</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>상대방과의 네트워크 관계에 따라 알맞은 연결 방법을 선택하세요.</translation>
    </message>
    <message>
        <source>为什么传得快，也更安全</source>
        <translation>전송이 빠르고 안전한 이유</translation>
    </message>
    <message>
        <source>自动选择传输路径，并对文件内容加密。</source>
        <translation>RarorUvud가 전송 경로를 자동으로 선택하고 파일 내용을 암호화합니다.</translation>
    </message>
    <message>
        <source>传输流程：准备内容 → 对方确认 → 开始传输</source>
        <translation>전송 흐름: 내용 선택 → 상대방 승인 → 전송 시작</translation>
    </message>
</context>
<context>
    <name>HelpScenarioCard</name>
    <message>
        <source>自己的设备互传</source>
        <translation>내 기기 간 전송</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>로컬 네트워크의 동료와 전송</translation>
    </message>
</context>
<context>
    <name>HelpScenarioGuide</name>
    <message>
        <source>自己的设备互传</source>
        <translation>내 기기 간 전송</translation>
    </message>
    <message>
        <source>手机与 PC</source>
        <translation>휴대폰과 PC</translation>
    </message>
    <message>
        <source>同一局域网时直接选择设备；异地常用时添加为常用设备。</source>
        <translation>같은 LAN에서는 기기를 바로 선택하고, 원격 기기는 즐겨찾기에 추가하세요.</translation>
    </message>
    <message>
        <source>两台设备都打开 RarorUvud。</source>
        <translation>두 기기 모두에서 RarorUvud를 엽니다.</translation>
    </message>
    <message>
        <source>同一局域网：在“发送”页选择“附近设备”。</source>
        <translation>같은 로컬 네트워크: &apos;보내기&apos; 페이지에서 주변 기기를 선택합니다.</translation>
    </message>
    <message>
        <source>常用设备：添加对方一次，之后直接选择。</source>
        <translation>즐겨찾는 기기: 상대방을 한 번 추가하면 다음부터 바로 선택할 수 있습니다.</translation>
    </message>
    <message>
        <source>手机与 PC 的使用方式相同；接收方确认后开始传输。</source>
        <translation>휴대폰과 PC에서 사용 방법은 같습니다. 받는 쪽이 승인하면 전송이 시작됩니다.</translation>
    </message>
    <message>
        <source>与局域网同事互传</source>
        <translation>로컬 네트워크의 동료와 전송</translation>
    </message>
    <message>
        <source>附近设备</source>
        <translation>주변 기기</translation>
    </message>
    <message>
        <source>适合办公室同一局域网内的临时传输。</source>
        <translation>사무실 같은 LAN 안에서 빠르게 주고받을 때 적합합니다.</translation>
    </message>
    <message>
        <source>双方连接到同一局域网。</source>
        <translation>두 기기를 같은 로컬 네트워크에 연결합니다.</translation>
    </message>
    <message>
        <source>接收方在“设置”中开启“允许周围的人发现我”。</source>
        <translation>받는 기기의 &apos;설정&apos;에서 &apos;주변 사람이 나를 찾을 수 있도록 허용&apos;을 켭니다.</translation>
    </message>
    <message>
        <source>发送方刷新列表，选择同事设备并发送。</source>
        <translation>보내는 쪽에서 목록을 새로고침하고 동료의 기기를 선택해 보냅니다.</translation>
    </message>
    <message>
        <source>对方会看到请求摘要，并可确认或拒绝。</source>
        <translation>상대방은 요청 요약을 보고 승인하거나 거절할 수 있습니다.</translation>
    </message>
    <message>
        <source>与远程用户互传</source>
        <translation>원격 사용자와 전송</translation>
    </message>
    <message>
        <source>常用设备</source>
        <translation>즐겨찾는 기기</translation>
    </message>
    <message>
        <source>临时连接可用配对码；频繁互传可添加为常用设备。</source>
        <translation>일회성 연결은 페어링 코드를, 자주 주고받는다면 즐겨찾는 기기를 사용하세요.</translation>
    </message>
    <message>
        <source>临时传输：发送方创建配对码，对方在“接收”页输入。</source>
        <translation>일회성 전송: 보내는 쪽이 페어링 코드를 만들고, 상대방이 &apos;받기&apos; 페이지에서 입력합니다.</translation>
    </message>
    <message>
        <source>经常互传：双方分享“设置”页的身份码。</source>
        <translation>자주 주고받는 경우: 서로 &apos;설정&apos; 페이지의 ID 코드를 공유합니다.</translation>
    </message>
    <message>
        <source>在“发送”页添加并验证对方为常用设备。</source>
        <translation>&apos;보내기&apos; 페이지에서 상대방을 즐겨찾는 기기로 추가하고 확인합니다.</translation>
    </message>
    <message>
        <source>添加后直接选择常用设备；双向互传时双方各添加一次。</source>
        <translation>추가한 뒤에는 즐겨찾는 기기를 바로 선택합니다. 양방향 전송은 서로 한 번씩 추가하세요.</translation>
    </message>
</context>
<context>
    <name>HistoryCopyTextButton</name>
    <message>
        <source>复制文本内容</source>
        <translation>텍스트 내용 복사</translation>
    </message>
</context>
<context>
    <name>HistoryDeleteDialog</name>
    <message>
        <source>清空全部历史记录？</source>
        <translation>모든 기록을 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>删除所选历史记录？</source>
        <translation>선택한 기록 항목을 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。</source>
        <translation>기록 {}개를 삭제합니다. 전송된 파일은 기기에 남습니다.</translation>
    </message>
    <message>
        <source>即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0</source>
        <translation>기록 {}개를 삭제합니다. 전송된 파일은 기기에 남습니다.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>取消删除历史记录。</source>
        <translation>기록 항목 삭제를 취소합니다.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>모두 지우기</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>确认删除本机历史记录。</source>
        <translation>이 기기에서 기록 항목 삭제를 확인하세요.</translation>
    </message>
</context>
<context>
    <name>HistoryEmptyState</name>
    <message>
        <source>没有找到传输记录</source>
        <translation>전송 기록이 없습니다</translation>
    </message>
    <message>
        <source>更换筛选条件或清空搜索关键词试试。</source>
        <translation>필터를 바꾸거나 검색어를 지워 보세요.</translation>
    </message>
</context>
<context>
    <name>HistoryExpandButton</name>
    <message>
        <source>折叠本次传输详情</source>
        <translation>전송 세부정보 접기</translation>
    </message>
    <message>
        <source>展开本次传输详情</source>
        <translation>전송 세부정보 펼치기</translation>
    </message>
</context>
<context>
    <name>HistoryFileDetail</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>이 파일이나 폴더를 열려면 두 번 클릭하세요.</translation>
    </message>
</context>
<context>
    <name>HistoryFilterTabs</name>
    <message>
        <source>全部</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>显示所有历史记录。</source>
        <translation>모든 기록 항목을 표시합니다.</translation>
    </message>
    <message>
        <source>我发送的</source>
        <translation>내가 보냄</translation>
    </message>
    <message>
        <source>只显示发送记录。</source>
        <translation>보낸 전송만 표시합니다.</translation>
    </message>
    <message>
        <source>我接收的</source>
        <translation>내가 받음</translation>
    </message>
    <message>
        <source>只显示接收记录。</source>
        <translation>받은 전송만 표시합니다.</translation>
    </message>
</context>
<context>
    <name>HistoryImageThumb</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>이미지 미리보기를 확대하려면 클릭하세요.</translation>
    </message>
</context>
<context>
    <name>HistoryManageToggle</name>
    <message>
        <source>完成</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>관리</translation>
    </message>
    <message>
        <source>退出历史记录管理模式。</source>
        <translation>기록 관리를 종료합니다.</translation>
    </message>
    <message>
        <source>进入历史记录管理模式。</source>
        <translation>삭제할 기록 항목을 선택합니다.</translation>
    </message>
</context>
<context>
    <name>HistoryManagementBar</name>
    <message>
        <source>取消全选</source>
        <translation>모두 선택 해제</translation>
    </message>
    <message>
        <source>全选当前结果</source>
        <translation>결과 모두 선택</translation>
    </message>
    <message>
        <source>取消选择当前结果中的记录。</source>
        <translation>현재 결과의 항목 선택을 해제합니다.</translation>
    </message>
    <message>
        <source>选择当前筛选和搜索结果中的所有记录。</source>
        <translation>현재 필터와 검색에 맞는 모든 항목을 선택합니다.</translation>
    </message>
    <message>
        <source>删除所选 ({})</source>
        <translation>선택 항목 삭제 ({})</translation>
    </message>
    <message>
        <source>删除所选历史记录。</source>
        <translation>선택한 기록 항목을 삭제합니다.</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>모두 지우기</translation>
    </message>
    <message>
        <source>清空本机的全部历史记录。</source>
        <translation>이 장치에 저장된 모든 기록 항목을 지웁니다.</translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>历史记录</source>
        <translation>전송 기록</translation>
    </message>
    <message>
        <source>按日期浏览发送与接收记录</source>
        <translation>보낸 전송과 받은 전송을 날짜별로 보기</translation>
    </message>
</context>
<context>
    <name>HistoryRetryButton</name>
    <message>
        <source>重试</source>
        <translation>다시 해 보다</translation>
    </message>
    <message>
        <source>重试这次传输。</source>
        <translation>이 전송을 다시 시도합니다.</translation>
    </message>
</context>
<context>
    <name>HistoryRevealButton</name>
    <message>
        <source>在文件管理器中显示此文件或文件夹</source>
        <translation>파일 관리자에서 이 파일 또는 폴더 표시</translation>
    </message>
</context>
<context>
    <name>HistorySearchField</name>
    <message>
        <source>搜索记录</source>
        <translation>기록 검색</translation>
    </message>
    <message>
        <source>按名称、详情或设备名搜索历史记录。</source>
        <translation>이름, 세부 정보 또는 장치 이름으로 기록을 검색합니다.</translation>
    </message>
</context>
<context>
    <name>HistorySelectionBox</name>
    <message>
        <source>取消选择此条历史记录。</source>
        <translation>이 기록 항목을 선택 취소하세요.</translation>
    </message>
    <message>
        <source>选择此条历史记录。</source>
        <translation>이 기록 항목을 선택하세요.</translation>
    </message>
</context>
<context>
    <name>HistoryTextDetail</name>
    <message>
        <source>本次传输的只读文本内容。</source>
        <translation>이 전송의 읽기 전용 텍스트 콘텐츠입니다.</translation>
    </message>
</context>
<context>
    <name>IdentityCodeCard</name>
    <message>
        <source>我的身份码</source>
        <translation>내 식별 코드</translation>
    </message>
    <message>
        <source>分享此身份码，对方验证后会直接加入常用设备。</source>
        <translation>다른 사람이 귀하를 확인하고 즐겨찾기에 추가할 수 있도록 이 식별 코드를 공유하세요.</translation>
    </message>
    <message>
        <source>复制身份码</source>
        <translation>식별 코드 복사</translation>
    </message>
    <message>
        <source>启动中</source>
        <translation>시작 중…</translation>
    </message>
    <message>
        <source>复制此身份码，让对方直接添加本机。</source>
        <translation>다른 사람이 이 장치를 추가할 수 있도록 이 식별 코드를 복사하세요.</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>图片预览</source>
        <translation>이미지 미리보기</translation>
    </message>
    <message>
        <source>上一张图片</source>
        <translation>이전 이미지</translation>
    </message>
    <message>
        <source>下一张图片</source>
        <translation>다음 이미지</translation>
    </message>
    <message>
        <source>关闭图片预览。</source>
        <translation>이미지 미리보기를 닫습니다.</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>클립보드에 복사</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>파일로 저장</translation>
    </message>
</context>
<context>
    <name>IncomingRequestWindow</name>
    <message>
        <source>收到传输请求</source>
        <translation>전송 요청 수신</translation>
    </message>
    <message>
        <source>来自 {} 的设备想向你发送内容，是否接受？</source>
        <translation>{}에서 콘텐츠를 보내려고 합니다. 수락하시겠습니까?</translation>
    </message>
    <message>
        <source>请求摘要</source>
        <translation>요청 요약</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>이 수신 요청을 취소하거나 거부하세요.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>수락</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>요청을 수락하고 파일 수신을 시작하세요.</translation>
    </message>
</context>
<context>
    <name>LanOnlyNote</name>
    <message>
        <source>局域网模式通过设备发现连接，不使用身份码。</source>
        <translation>LAN 전용 모드는 기기 검색으로 연결하며 ID 코드를 사용하지 않습니다.</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>清除</source>
        <translation>지우기</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>잘라내기</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>붙여넣기</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>실행 취소</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>다시 실행</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>모두 선택</translation>
    </message>
</context>
<context>
    <name>MainFooter</name>
    <message>
        <source>远程常用设备可免去重复输入临时配对码。</source>
        <translation>원격 즐겨찾는 기기를 쓰면 임시 페어링 코드를 반복해서 입력하지 않아도 됩니다.</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>기기 선택</translation>
    </message>
</context>
<context>
    <name>MismatchDialog</name>
    <message>
        <source>远程接收身份已清除</source>
        <translation>원격 수신 신원 삭제됨</translation>
    </message>
    <message>
        <source>检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。</source>
        <translation>이 코드는 다른 컴퓨터에 연결되어 있습니다. 로컬 장치 이름, LAN 장치 ID, 수신 키를 재설정하고 이전 코드와 토큰을 삭제했습니다. 새 코드를 등록해 공유하세요. 연락처가 이 장치를 다시 확인해야 할 수 있습니다.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>稍后再重新注册远程接收身份。</source>
        <translation>나중에 새 원격 수신 신원을 등록합니다.</translation>
    </message>
    <message>
        <source>重新注册新码</source>
        <translation>새 코드 등록</translation>
    </message>
    <message>
        <source>生成新身份码并重新启动远程接收服务。</source>
        <translation>새 신원 코드를 생성하고 원격 수신 서비스를 다시 시작합니다.</translation>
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
        <translation>보내기</translation>
    </message>
    <message>
        <source>选择要发送的文本、文件或文件夹。</source>
        <translation>보낼 텍스트, 파일 또는 폴더를 선택합니다.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>받기</translation>
    </message>
    <message>
        <source>查看并处理接收请求，跟踪传输进度。</source>
        <translation>받기 요청을 확인·처리하고 전송 진행 상황을 봅니다.</translation>
    </message>
    <message>
        <source>历史</source>
        <translation>기록</translation>
    </message>
    <message>
        <source>查看过去的发送和接收记录。</source>
        <translation>지난 보내기와 받기 기록을 봅니다.</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>查看传输场景和操作步骤。</source>
        <translation>전송 상황별 안내와 단계를 확인합니다.</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>配置设备名称、接收目录和界面主题。</source>
        <translation>기기 이름, 받기 폴더, 화면 테마를 설정합니다.</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>기기 이름은 다른 기기가 이 기기를 알아보는 데 쓰입니다.</translation>
    </message>
    <message>
        <source>做最快的文件传输工具</source>
        <translation>가장 빠른 파일 전송 도구</translation>
    </message>
    <message>
        <source>版本 {0}</source>
        <translation>버전 {0}</translation>
    </message>
    <message>
        <source>关于 RarorUvud</source>
        <translation>RarorUvud 정보</translation>
    </message>
</context>
<context>
    <name>NearbyEmptyState</name>
    <message>
        <source>正在搜索附近设备</source>
        <translation>주변 기기 검색 중…</translation>
    </message>
    <message>
        <source>暂无附近设备</source>
        <translation>주변 기기를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>请确认设备在同一网络</source>
        <translation>기기가 같은 네트워크에 있는지 확인하세요</translation>
    </message>
</context>
<context>
    <name>NetworkCard</name>
    <message>
        <source>正在检测</source>
        <translation>확인 중</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>연결할 수 없음</translation>
    </message>
    <message>
        <source>网络与连接</source>
        <translation>네트워크 및 연결</translation>
    </message>
    <message>
        <source>网络状态</source>
        <translation>네트워크 상태</translation>
    </message>
    <message>
        <source>主服务器</source>
        <translation>기본 서버</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>예비 서버</translation>
    </message>
    <message>
        <source>局域网设备发现</source>
        <translation>LAN 기기 검색</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>켜짐</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>꺼짐</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>연결 방식</translation>
    </message>
    <message>
        <source>根据你和对方的网络关系，选择适合的连接方式。</source>
        <translation>상대방과의 네트워크 관계에 맞는 연결 방식을 선택하세요.</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>자동(권장)</translation>
    </message>
    <message>
        <source>优先直连，必要时使用中继</source>
        <translation>직접 연결 우선, 필요하면 릴레이 사용</translation>
    </message>
    <message>
        <source>仅局域网</source>
        <translation>LAN 전용</translation>
    </message>
    <message>
        <source>仅发现并连接同一局域网的设备</source>
        <translation>같은 LAN의 기기만 찾고 연결</translation>
    </message>
    <message>
        <source>仅直连</source>
        <translation>직접 연결만</translation>
    </message>
    <message>
        <source>允许远程直连，不使用中继</source>
        <translation>릴레이 없이 원격 직접 연결 허용</translation>
    </message>
    <message>
        <source>中继流量</source>
        <translation>릴레이 트래픽</translation>
    </message>
    <message>
        <source>当前任务</source>
        <translation>현재 작업</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>이번 달</translation>
    </message>
    <message>
        <source>自定义中继服务器</source>
        <translation>사용자 지정 릴레이 서버</translation>
    </message>
    <message>
        <source>自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。</source>
        <translation>자동 모드에서는 사용자 지정 서버가 기본 릴레이에 추가되어 보내기와 받기에 사용됩니다.</translation>
    </message>
    <message>
        <source>输入中继服务器 URL</source>
        <translation>릴레이 서버 URL 입력</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>추가</translation>
    </message>
</context>
<context>
    <name>NoticeBox</name>
    <message>
        <source>提示</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>좋아요</translation>
    </message>
    <message>
        <source>关闭提示。</source>
        <translation>이 메시지를 닫습니다.</translation>
    </message>
</context>
<context>
    <name>OpenLocationButton</name>
    <message>
        <source>打开此任务对应的文件或文件夹位置。</source>
        <translation>이 작업의 파일 또는 폴더 위치를 엽니다.</translation>
    </message>
</context>
<context>
    <name>PairingCodeChip</name>
    <message>
        <source>复制</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>대기 중</translation>
    </message>
</context>
<context>
    <name>PairingCodeEmptyState</name>
    <message>
        <source>创建一个临时配对码供发送。</source>
        <translation>전송을 위한 임시 페어링 코드를 생성하세요.</translation>
    </message>
</context>
<context>
    <name>PairingCodeLimitNotice</name>
    <message>
        <source>最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。</source>
        <translation>페어링 코드는 동시에 최대 {0}개까지 만들 수 있습니다. 기존 코드를 닫거나 대기 중인 전송을 취소하세요.</translation>
    </message>
</context>
<context>
    <name>PastedImageThumbnail</name>
    <message>
        <source>点击放大预览图片。</source>
        <translation>이미지 미리보기를 확대하려면 클릭하세요.</translation>
    </message>
</context>
<context>
    <name>PatternEditor</name>
    <message>
        <source>通配模式</source>
        <translation>와일드카드 패턴</translation>
    </message>
    <message>
        <source>例如 *.log, **/cache/**</source>
        <translation>예: *.log, **/cache/**</translation>
    </message>
    <message>
        <source>* 匹配一层名称，** 可以跨文件夹层级。</source>
        <translation>*는 한 단계, **는 여러 폴더 단계를 일치시킵니다.</translation>
    </message>
</context>
<context>
    <name>PendingReceiveRow</name>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>이 페어링 코드 수신 작업을 취소하세요.</translation>
    </message>
</context>
<context>
    <name>QuitConfirmationWindow</name>
    <message>
        <source>确认退出？</source>
        <translation>RarorUvud를 종료하시겠습니까?</translation>
    </message>
    <message>
        <source>退出应用将取消所有正在进行的任务。</source>
        <translation>앱을 종료하면 진행 중인 모든 작업이 취소됩니다.</translation>
    </message>
    <message>
        <source>继续使用</source>
        <translation>RarorUvud를 계속 사용하세요</translation>
    </message>
    <message>
        <source>返回应用并继续当前任务。</source>
        <translation>앱으로 돌아가서 현재 작업을 계속하세요.</translation>
    </message>
    <message>
        <source>退出并取消任务</source>
        <translation>작업 종료 및 취소</translation>
    </message>
    <message>
        <source>取消正在进行的任务并退出应用。</source>
        <translation>진행 중인 작업을 취소하고 앱을 종료하세요.</translation>
    </message>
</context>
<context>
    <name>ReceiveCard</name>
    <message>
        <source>接收</source>
        <translation>받기</translation>
    </message>
    <message>
        <source>接收目录</source>
        <translation>받기 폴더</translation>
    </message>
    <message>
        <source>收到的文件保存在这里</source>
        <translation>받은 파일은 여기에 저장됩니다</translation>
    </message>
    <message>
        <source>选择接收文件保存目录。</source>
        <translation>받은 파일의 폴더를 선택합니다.</translation>
    </message>
    <message>
        <source>选择接收文件的保存目录。</source>
        <translation>받은 파일을 저장할 위치를 선택합니다.</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>在文件资源管理器中打开当前接收目录。</source>
        <translation>현재 받기 폴더를 파일 관리자에서 엽니다.</translation>
    </message>
    <message>
        <source>打开当前接收目录。</source>
        <translation>현재 받기 폴더를 엽니다.</translation>
    </message>
    <message>
        <source>自动接收</source>
        <translation>자동 수락</translation>
    </message>
    <message>
        <source>收到传输请求时直接接受，无需手动确认</source>
        <translation>묻지 않고 전송 요청을 자동으로 수락합니다</translation>
    </message>
    <message>
        <source>开启后，新收到的传输请求会自动接受。</source>
        <translation>켜면 들어오는 전송 요청이 자동으로 수락됩니다.</translation>
    </message>
    <message>
        <source>自动接受已开启。</source>
        <translation>자동 수락이 켜져 있습니다.</translation>
    </message>
    <message>
        <source>自动接受已关闭。</source>
        <translation>자동 수락이 꺼져 있습니다.</translation>
    </message>
</context>
<context>
    <name>ReceivePage</name>
    <message>
        <source>输入发送方提供的配对码接收文件。</source>
        <translation>파일을 받으려면 보낸 사람으로부터 페어링 코드를 입력하세요.</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>받기</translation>
    </message>
    <message>
        <source>局域网接收</source>
        <translation>LAN 수신</translation>
    </message>
    <message>
        <source>本机局域网接收已经启动</source>
        <translation>이 장치에서 LAN 수신이 실행 중입니다.</translation>
    </message>
    <message>
        <source>本机局域网接收尚未启动</source>
        <translation>이 장치에서 LAN 수신이 아직 시작되지 않았습니다.</translation>
    </message>
    <message>
        <source>使用配对码接收</source>
        <translation>페어링 코드로 받기</translation>
    </message>
    <message>
        <source>配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。</source>
        <translation>페어링 후 요청을 기다리고 요약을 확인한 뒤 승인하세요.</translation>
    </message>
    <message>
        <source>待确认任务 · {}</source>
        <translation>보류 중인 요청 · {}</translation>
    </message>
    <message>
        <source>最近收到的文本</source>
        <translation>마지막으로 받은 텍스트</translation>
    </message>
    <message>
        <source>暂无任务，当有任务需要确认时将会在这里显示</source>
        <translation>아직 작업이 없습니다. 승인이 필요한 요청이 여기에 표시됩니다.</translation>
    </message>
</context>
<context>
    <name>ReceivePairingDialog</name>
    <message>
        <source>使用配对码接收</source>
        <translation>페어링 코드로 받기</translation>
    </message>
    <message>
        <source>输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。</source>
        <translation>발신자의 6~8자리 페어링 코드를 A~Z와 0~9만 사용하여 입력하세요.</translation>
    </message>
    <message>
        <source>6–8 位配对码</source>
        <translation>6~8자 페어링 코드</translation>
    </message>
    <message>
        <source>输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。</source>
        <translation>A~Z 또는 숫자 0~9를 6~8자 입력하세요. 소문자는 대문자로 변환됩니다.</translation>
    </message>
    <message>
        <source>取消使用配对码接收。</source>
        <translation>페어링 코드로 수신을 취소하세요.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>좋아요</translation>
    </message>
    <message>
        <source>连接发送方并等待接收请求。</source>
        <translation>발신자에게 연결하고 수신 요청을 기다립니다.</translation>
    </message>
</context>
<context>
    <name>RefreshDevicesButton</name>
    <message>
        <source>刷新设备</source>
        <translation>기기 새로고침</translation>
    </message>
    <message>
        <source>刷新附近设备列表。</source>
        <translation>주변 기기 목록을 새로 고칩니다.</translation>
    </message>
</context>
<context>
    <name>RelayRowView</name>
    <message>
        <source>删除此中继服务器</source>
        <translation>이 릴레이 서버 제거</translation>
    </message>
</context>
<context>
    <name>RequestCard</name>
    <message>
        <source> 想发给你</source>
        <translation>에서 보내려고 합니다</translation>
    </message>
    <message>
        <source>取消或拒绝这次接收请求。</source>
        <translation>이 수신 요청을 취소하거나 거부하세요.</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>수락</translation>
    </message>
    <message>
        <source>接受请求并开始接收文件。</source>
        <translation>요청을 수락하고 파일 수신을 시작하세요.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>取消当前配对码接收任务。</source>
        <translation>이 페어링 코드 수신 작업을 취소하세요.</translation>
    </message>
</context>
<context>
    <name>RestoreDefaultsButton</name>
    <message>
        <source>恢复内置默认</source>
        <translation>기본 규칙 복원</translation>
    </message>
</context>
<context>
    <name>SchemeModifiedMarker</name>
    <message>
        <source>已修改</source>
        <translation>수정됨</translation>
    </message>
</context>
<context>
    <name>SendBar</name>
    <message>
        <source>正在暂存</source>
        <translation>임시 보관 중…</translation>
    </message>
    <message>
        <source>暂存发送</source>
        <translation>임시 보관으로 보내기</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>보내기</translation>
    </message>
    <message>
        <source>互联网不可用，但附近设备仍可通过局域网发送。</source>
        <translation>인터넷을 사용할 수 없어도 로컬 네트워크의 주변 기기로 전송할 수 있습니다.</translation>
    </message>
    <message>
        <source>请先添加要发送的内容。</source>
        <translation>보낼 항목을 먼저 추가하세요.</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>서버에 암호화해 저장하고 상대방이 온라인 상태가 되면 가져갈 수 있습니다</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3</source>
        <translation>{4}에 텍스트 {0} B, 이미지 {1}개, 파일 {2}개, 폴더 {3}개 보내기</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>기기 선택</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>작업</translation>
    </message>
</context>
<context>
    <name>SendContentPanel</name>
    <message>
        <source>内容</source>
        <translation>콘텐츠</translation>
    </message>
    <message>
        <source>文字（可不填）</source>
        <translation>텍스트(선택 사항)</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个</source>
        <translation>텍스트 {0} B, 이미지 {1}개</translation>
    </message>
    <message>
        <source>文本 {0} B，图片 {1} 个 #one:1</source>
        <translation>텍스트 {0} B, 이미지 {1}개</translation>
    </message>
    <message>
        <source>文本数据量：{0} B</source>
        <translation>텍스트 데이터: {0} B</translation>
    </message>
    <message>
        <source>请输入要发送的文本…</source>
        <translation>보낼 텍스트를 입력하세요…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>지우기</translation>
    </message>
    <message>
        <source>拖放文件到这里，或使用下方按钮添加</source>
        <translation>파일을 여기에 놓거나 아래 버튼으로 추가하세요</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>파일 추가</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>폴더 추가</translation>
    </message>
    <message>
        <source>也可以拖放文件到此列表</source>
        <translation>이 목록으로 파일을 끌어 놓아도 됩니다</translation>
    </message>
</context>
<context>
    <name>SendDevicePanel</name>
    <message>
        <source>设备</source>
        <translation>장치</translation>
    </message>
    <message>
        <source>还没选择设备</source>
        <translation>기기를 아직 선택하지 않았습니다</translation>
    </message>
    <message>
        <source>常用设备 {0}</source>
        <translation>즐겨찾기 ({0})</translation>
    </message>
    <message>
        <source>附近设备 {0}</source>
        <translation>주변 ({0})</translation>
    </message>
    <message>
        <source>配对码</source>
        <translation>페어링 코드</translation>
    </message>
</context>
<context>
    <name>SendListRow</name>
    <message>
        <source>双击打开此文件或文件夹。</source>
        <translation>이 파일이나 폴더를 열려면 두 번 클릭하세요.</translation>
    </message>
    <message>
        <source>从发送列表中移除此项。</source>
        <translation>보내기 목록에서 이 항목을 제거하세요.</translation>
    </message>
</context>
<context>
    <name>SendModeArrow</name>
    <message>
        <source>直接发送</source>
        <translation>바로 보내기</translation>
    </message>
    <message>
        <source>点对点传输，对方立即收到</source>
        <translation>피어 투 피어 전송으로 상대방이 바로 받습니다</translation>
    </message>
    <message>
        <source>发送到暂存</source>
        <translation>임시 보관으로 보내기</translation>
    </message>
    <message>
        <source>加密保存到服务器，对方上线后取件</source>
        <translation>서버에 암호화해 저장하고 상대방이 온라인 상태가 되면 가져갈 수 있습니다</translation>
    </message>
    <message>
        <source>选择发送方式</source>
        <translation>보내는 방법 선택</translation>
    </message>
</context>
<context>
    <name>SendPage</name>
    <message>
        <source>发送</source>
        <translation>보내기</translation>
    </message>
</context>
<context>
    <name>SendQuickGuide</name>
    <message>
        <source>知道了</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>第一次用？</source>
        <translation>처음 사용하시나요?</translation>
    </message>
    <message>
        <source>跟着 3 步就能传文件：</source>
        <translation>다음 3단계로 파일을 전송하세요:</translation>
    </message>
    <message>
        <source>① 选要传的东西</source>
        <translation>① 보낼 항목 선택</translation>
    </message>
    <message>
        <source>② 选传给谁</source>
        <translation>② 받는 사람 선택</translation>
    </message>
    <message>
        <source>③ 点发送</source>
        <translation>③ 전송</translation>
    </message>
</context>
<context>
    <name>ServerInUseMarker</name>
    <message>
        <source>当前使用</source>
        <translation>사용 중</translation>
    </message>
</context>
<context>
    <name>SettingsDeviceCard</name>
    <message>
        <source>设备</source>
        <translation>기기</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>장치 이름</translation>
    </message>
    <message>
        <source>其他设备看到的名称</source>
        <translation>다른 기기에 표시되는 이름</translation>
    </message>
    <message>
        <source>设备名称用于让其他设备识别这台设备。</source>
        <translation>기기 이름은 다른 기기가 이 기기를 알아보는 데 쓰입니다.</translation>
    </message>
    <message>
        <source>设置其他设备看到的本机名称。</source>
        <translation>다른 기기에 표시될 이 기기의 이름을 설정합니다.</translation>
    </message>
    <message>
        <source>确认设备名称</source>
        <translation>기기 이름 확인</translation>
    </message>
    <message>
        <source>允许周围的人发现我</source>
        <translation>주변 사람이 나를 찾도록 허용</translation>
    </message>
    <message>
        <source>允许同一局域网内的 RarorUvud 设备发现本机</source>
        <translation>같은 로컬 네트워크의 RarorUvud 기기가 이 기기를 찾을 수 있도록 허용</translation>
    </message>
    <message>
        <source>开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。</source>
        <translation>켜면 주변 기기가 LAN에서 이 기기를 찾을 수 있습니다. 꺼도 다른 기기는 계속 찾을 수 있습니다.</translation>
    </message>
    <message>
        <source>使用增强型设备发现</source>
        <translation>향상된 기기 검색 사용</translation>
    </message>
    <message>
        <source>开启后可以提高局域网设备的成功率(需要管理员权限)</source>
        <translation>LAN 검색이 개선될 수 있습니다(관리자 권한 필요).</translation>
    </message>
    <message>
        <source>开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。</source>
        <translation>켜면 방화벽을 확인하고 필요할 때만 관리자 승인을 요청합니다.</translation>
    </message>
    <message>
        <source>局域网设备发现已开启。</source>
        <translation>LAN 검색이 켜져 있습니다.</translation>
    </message>
    <message>
        <source>局域网设备发现已关闭。</source>
        <translation>LAN 검색이 꺼져 있습니다.</translation>
    </message>
    <message>
        <source>增强型设备发现已开启。</source>
        <translation>향상된 기기 검색이 켜져 있습니다.</translation>
    </message>
    <message>
        <source>增强型设备发现已关闭。</source>
        <translation>향상된 기기 검색이 꺼져 있습니다.</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>设置</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>管理设备信息、接收偏好与界面外观</source>
        <translation>기기 정보, 받기 설정 및 모양 관리</translation>
    </message>
</context>
<context>
    <name>StagingHintBubble</name>
    <message>
        <source>点下拉箭头可以暂存发送，对方上线后取件</source>
        <translation>화살표를 눌러 파일을 임시 보관으로 보내세요. 상대방이 온라인이 되면 가져갈 수 있습니다.</translation>
    </message>
</context>
<context>
    <name>TaskCancelButton</name>
    <message>
        <source>取消这项发送传输。</source>
        <translation>이 나가는 이체를 취소하세요.</translation>
    </message>
    <message>
        <source>取消这项接收传输。</source>
        <translation>이 수신 이체를 취소하세요.</translation>
    </message>
</context>
<context>
    <name>TaskCard</name>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1}/{0} 파일 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1}/{0} 파일 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1}/{0} 파일 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1}/{0} 파일 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个</source>
        <translation>{1}/{0} 항목 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0</source>
        <translation>{1}/{0} 항목 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2</source>
        <translation>{1}/{0} 항목 완료 · {2} 남음</translation>
    </message>
    <message>
        <source>共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2</source>
        <translation>{1}/{0} 항목 완료 · {2} 남음</translation>
    </message>
</context>
<context>
    <name>TaskExpandButton</name>
    <message>
        <source>折叠传输项目详情</source>
        <translation>전송 세부정보 접기</translation>
    </message>
    <message>
        <source>展开传输项目详情</source>
        <translation>전송 세부정보 펼치기</translation>
    </message>
</context>
<context>
    <name>TaskItemList</name>
    <message>
        <source>已完成项目</source>
        <translation>완료된 항목</translation>
    </message>
    <message>
        <source>失败项目</source>
        <translation>실패한 항목</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>취소 중</translation>
    </message>
    <message>
        <source>已取消项目</source>
        <translation>취소된 항목</translation>
    </message>
    <message>
        <source>接收方拒绝</source>
        <translation>수신자가 거부함</translation>
    </message>
    <message>
        <source>正在发送</source>
        <translation>보내는 중</translation>
    </message>
    <message>
        <source>正在接收</source>
        <translation>받는 중</translation>
    </message>
</context>
<context>
    <name>TransferDirectionIcon</name>
    <message>
        <source>发送方向：数据由本机发送。</source>
        <translation>나가는 방향: 이 장치에서 데이터가 전송되고 있습니다.</translation>
    </message>
    <message>
        <source>接收方向：数据由本机接收。</source>
        <translation>수신 방향: 이 장치에서 데이터를 수신하고 있습니다.</translation>
    </message>
</context>
<context>
    <name>TransferLogsRow</name>
    <message>
        <source>传输日志</source>
        <translation>전송 로그</translation>
    </message>
    <message>
        <source>此设置会保留到下次启动；正在传输的任务不会中断。</source>
        <translation>이 설정은 다음 실행에도 유지됩니다. 진행 중인 전송은 계속됩니다.</translation>
    </message>
    <message>
        <source>传输日志已开启。</source>
        <translation>전송 로깅이 켜져 있습니다.</translation>
    </message>
    <message>
        <source>传输日志已关闭。</source>
        <translation>전송 로깅이 꺼져 있습니다.</translation>
    </message>
</context>
<context>
    <name>TransferMethodIcon</name>
    <message>
        <source>发送到暂存</source>
        <translation>임시 보관으로 보내기</translation>
    </message>
    <message>
        <source>P2P 直连：设备之间直接传输。</source>
        <translation>P2P 직접 연결: 장치 간에 직접 전송합니다.</translation>
    </message>
    <message>
        <source>中继传输：通过中继节点转发。</source>
        <translation>릴레이 전송: 릴레이 서버를 통해 라우팅됩니다.</translation>
    </message>
    <message>
        <source>传输方式未知：记录中没有保存连接方式。</source>
        <translation>알 수 없는 전송 방법: 저장된 연결 방법이 없습니다.</translation>
    </message>
</context>
<context>
    <name>TransferStatusIcon</name>
    <message>
        <source>传输状态：已完成。</source>
        <translation>전송 상태: 완료.</translation>
    </message>
    <message>
        <source>传输状态：失败。</source>
        <translation>전송 상태: 실패했습니다.</translation>
    </message>
    <message>
        <source>传输状态：传输中。</source>
        <translation>전송 상태: 진행 중.</translation>
    </message>
    <message>
        <source>传输状态：等待中。</source>
        <translation>전송 상태: 대기 중입니다.</translation>
    </message>
</context>
<context>
    <name>TransferTasksWindow</name>
    <message>
        <source>传输任务</source>
        <translation>전송 작업</translation>
    </message>
    <message>
        <source>进行中的传输 · {}</source>
        <translation>전송 진행 중 · {}</translation>
    </message>
    <message>
        <source>隐藏任务窗口。</source>
        <translation>전송 작업 창을 숨깁니다.</translation>
    </message>
</context>
<context>
    <name>UpdateButton</name>
    <message>
        <source>正在检查更新…</source>
        <translation>업데이트 확인 중…</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>지금 업데이트</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>查看并安装可用更新。</source>
        <translation>사용 가능한 업데이트를 확인하고 설치합니다.</translation>
    </message>
    <message>
        <source>检查是否有可用更新。</source>
        <translation>사용 가능한 업데이트가 있는지 확인합니다.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>立即重启安装</source>
        <translation>다시 시작하여 설치</translation>
    </message>
    <message>
        <source>正在下载…</source>
        <translation>다운로드 중…</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>다시 다운로드</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>지금 업데이트</translation>
    </message>
    <message>
        <source>更新已准备就绪</source>
        <translation>업데이트 준비됨</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>업데이트 가능</translation>
    </message>
    <message>
        <source>RarorUvud 有可用更新</source>
        <translation>RarorUvud 업데이트를 사용할 수 있습니다</translation>
    </message>
    <message>
        <source>关闭更新窗口</source>
        <translation>업데이트 창 닫기</translation>
    </message>
    <message>
        <source>获取最新功能与修复。下载完成后，可选择立即重启安装。</source>
        <translation>최신 기능과 수정 사항을 받으세요. 다운로드 후 다시 시작하여 설치할 수 있습니다.</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>현재 버전</translation>
    </message>
    <message>
        <source>最新版本</source>
        <translation>최신 버전</translation>
    </message>
    <message>
        <source>可更新</source>
        <translation>업데이트 가능</translation>
    </message>
    <message>
        <source>更新文件信息</source>
        <translation>업데이트 파일 정보</translation>
    </message>
    <message>
        <source>下载包大小：{}</source>
        <translation>다운로드 크기: {}</translation>
    </message>
    <message>
        <source>SHA-256 校验值</source>
        <translation>SHA-256 체크섬</translation>
    </message>
    <message>
        <source>下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。</source>
        <translation>다운로드 파일은 크기와 SHA-256 체크섬으로 확인됩니다. 설치하려면 앱을 다시 시작하세요.</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>稍后再安装更新。</source>
        <translation>나중에 업데이트를 설치합니다.</translation>
    </message>
    <message>
        <source>关闭 RarorUvud 并重启以完成更新。</source>
        <translation>RarorUvud를 닫고 다시 시작하여 설치를 완료합니다.</translation>
    </message>
    <message>
        <source>下载并校验适用于本平台的最新版本。</source>
        <translation>이 플랫폼용 최신 버전을 다운로드하고 확인합니다.</translation>
    </message>
    <message>
        <source>此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。</source>
        <translation>이 RarorUvud는 패키지로 설치되어 앱에서 직접 업데이트할 수 없습니다. 시스템의 패키지 관리자(예: apt)로 새 버전을 설치하세요.</translation>
    </message>
    <message>
        <source>用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。</source>
        <translation>패키지 관리자로 업데이트한 후 RarorUvud를 다시 시작하면 새 버전이 사용됩니다.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>확인</translation>
    </message>
</context>
</TS>
