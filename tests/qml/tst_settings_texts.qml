import QtQuick
import QtTest
import Kavri

// Every fixed text of the Settings page in the eight languages: Chinese is the source, English
// reads as given, and no other language leaves a text in Chinese or in English.
TestCase {
    id: test_case
    name: "SettingsTexts"
    when: windowShown

    // Every case ends in the source language, whatever it switched to, so later files see Chinese.
    function cleanup() { probe.select_language("zh_CN") }

    Component { id: app_component; AppWindow {} }
    Component { id: relay_model_component; ListModel {} }

    // Texts that are data, not translations: addresses, versions, states with numbers.
    readonly property var outside: ["relay_url", "UpdateStatusLine", "primary_state", "version_line"]
    // Texts that several languages rightly share with English: the accent names that the German and
    // French tables keep in English, and words spelt alike.
    readonly property var shared_with_english: ({
        de: ["Teal", "Misty Blue", "Misty Purple", "Terracotta Orange", "Dusty Rose", "System"],
        fr: ["Teal", "Misty Blue", "Misty Purple", "Terracotta Orange", "Dusty Rose", "Modifié"],
        es: [], it: [], ja: [], ko: []
    })

    function page_window() {
        var model = createTemporaryObject(relay_model_component, test_case)
        model.append({ url: "https://relay.example.net:8443" })
        var w = createTemporaryObject(app_component, null, {
            width: 1160, height: 2400, visible: true, current_page: "settings", theme: "light",
            custom_relays: model, update_supported: true, update_status: "x", tray_supported: true,
            transfer_logs_available: true, folder_filter_modified: true, folder_filter_advanced_open: true,
            primary_server_state: 42, backup_server_state: -1, enhanced_discovery_flag: true })
        verify(w !== null)
        waitForRendering(w.contentItem)
        return w
    }

    // The page's texts, buttons, tooltips and placeholders, in tree order, as [item, property].
    function texts(w) {
        var found = []
        function walk(item) {
            if (!item)
                return
            if (outside.indexOf(item.objectName) < 0 && item.visible !== false) {
                var is_text = item.truncated !== undefined || item.checkable !== undefined
                    || item.objectName === "TooltipOverlayArea" || item.objectName === "tooltip_area"
                if (is_text && typeof item.text === "string" && item.text.length > 0)
                    found.push([item, "text"])
                if (typeof item.placeholderText === "string" && item.placeholderText.length > 0)
                    found.push([item, "placeholderText"])
            }
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(findChild(w.contentItem, "settings_column"))
        return found
    }

    function read(entries) { return entries.map(function (e) { return e[0][e[1]] }) }

    function has_chinese(text) { return /[\u4e00-\u9fff]/.test(text) }

    function test_every_language_data() {
        return ["de", "es", "fr", "it", "ja", "ko"].map(function (code) { return { tag: code, code: code } })
    }

    function test_every_language(data) {
        var w = page_window()
        var items = texts(w)
        verify(items.length > 90, "found " + items.length)
        var source = read(items)
        verify(probe.select_language("en"))
        var english = read(items)
        verify(probe.select_language(data.code))
        var translated = read(items)
        verify(probe.select_language("zh_CN"))
        for (var k = 0; k < items.length; ++k) {
            var where = items[k][0].objectName + "." + items[k][1] + " \"" + source[k] + "\""
            verify(has_chinese(source[k]) || source[k] === "RarorUvud", "source " + where)
            verify(translated[k] !== source[k], data.code + " keeps the source: " + where)
            if (data.code !== "ja")
                verify(!has_chinese(translated[k]), data.code + " holds Chinese: " + where + " → " + translated[k])
            if (shared_with_english[data.code].indexOf(english[k]) < 0)
                verify(translated[k] !== english[k], data.code + " reads as English: " + where + " → " + translated[k])
        }
    }

    function test_english_as_given_data() {
        return [
            { name: "subtitle", text: "Manage device details, receive preferences, and appearance" },
            { name: "device_title", text: "Device" },
            { name: "identity_title", text: "My identity code" },
            { name: "identity_explanation", text: "Share this identity code so the other person can verify and add you to their favorites." },
            { name: "receive_title", text: "Receive" },
            { name: "appearance_title", text: "Notifications and appearance" },
            { name: "accent_name", text: "Teal" },
            { name: "filter_scheme_note", text: "Built-in schemes can be edited directly; changes are saved to the selected scheme." },
            { name: "pattern_help", text: "* matches one path level; ** can cross folder levels." },
            { name: "SchemeModifiedMarker", text: "Modified" },
            { name: "RestoreDefaultsButton", text: "Restore built-in defaults" },
            { name: "network_title", text: "Network and connection" },
            { name: "ServerInUseMarker", text: "Active" },
            { name: "backup_state", text: "Cannot connect" },
            { name: "lan_state", text: "On" },
            { name: "mode_note", text: "Choose a connection method based on your network connection to the other person." },
            { name: "traffic_current", text: "Current task: 0 B" },
            { name: "relay_note", text: "Custom relay servers are added to the default relays and used for sending and receiving in Automatic mode." },
            { name: "advanced_title", text: "Advanced settings" },
            { name: "close_title", text: "When closing the window" },
            { name: "logs_description", text: "This setting is saved for the next launch. Active transfers continue." },
            { name: "about_title", text: "About RarorUvud" },
            { name: "version_line", text: "Version  · Kavri Labs" }
        ].map(function (row) { row.tag = row.name; return row })
    }

    function test_english_as_given(data) {
        var w = page_window()
        verify(probe.select_language("en"))
        var item = findChild(w.contentItem, data.name)
        verify(item !== null, data.name)
        var text = item.text
        verify(probe.select_language("zh_CN"))
        compare(text, data.text)
    }
}
