import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The Help page in the real main window: geometry from the window width alone, heights from the
// measured texts, surplus sharing, colours in both palettes, hover fades and the download buttons.
TestCase {
    id: test_case
    name: "HelpPage"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    Component { id: signal_spy; SignalSpy {} }
    Component { id: plain_window; ApplicationWindow {} }

    readonly property var platforms: ["windows", "linux", "macos", "android", "ios"]

    function make_window(w, h, props) {
        var properties = { width: w, height: h, visible: true, theme: "light", current_page: "help" }
        for (var key in props)
            properties[key] = props[key]
        var window = createTemporaryObject(app_component, null, properties)
        verify(window !== null)
        waitForRendering(window.contentItem)
        return window
    }

    function find(root, name) {
        var item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function page_of(w) { return find(w.contentItem, "HelpPage") }

    // x, y, width, height of the item in the coordinates of `ancestor`.
    function rect_in(item, ancestor) {
        var p = item.mapToItem(ancestor, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    function near_list(actual, expected, what) {
        compare(actual.length, expected.length, what)
        for (var i = 0; i < expected.length; ++i)
            fuzzyCompare(actual[i], expected[i], 0.01, what + " [" + i + "] " + JSON.stringify(actual) + " vs " + JSON.stringify(expected))
    }

    function same_color(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function need(text_item) { return Math.ceil(text_item.implicitHeight) }

    // The filled slot of a pair, checking that exactly one of the two holds a block.
    function filled(page, pair) {
        var narrow = find(page, pair + "_narrow_slot")
        var wide = find(page, pair + "_wide_slot")
        verify((narrow.item !== null) !== (wide.item !== null), pair + ": exactly one slot filled")
        compare(narrow.active, narrow.item !== null)
        compare(wide.active, wide.item !== null)
        return narrow.item !== null ? narrow : wide
    }

    function blocks(page) {
        return [find(page, "help_title"), find(page, "help_subtitle"), filled(page, "scenario_guide").item,
                find(page, "section_heading"), filled(page, "network").item, find(page, "flow_banner"),
                find(page, "HelpDownloadSection")]
    }

    function check_column(page, W) {
        var column = find(page, "help_column")
        var list = blocks(page)
        var y = 0
        for (var i = 0; i < list.length; ++i) {
            near_list(rect_in(list[i], column).slice(0, 3), [0, y, W - 236], "block " + i)
            y += list[i].height + 14
        }
    }

    // Width table

    function test_widths_data() {
        return [
            { tag: "720", w: 720, narrow: true },
            { tag: "967", w: 967, narrow: true },
            { tag: "968", w: 968, narrow: false },
            { tag: "969", w: 969, narrow: false },
            { tag: "1000", w: 1000, narrow: false },
            { tag: "1160", w: 1160, narrow: false },
            { tag: "1298", w: 1298, narrow: false }
        ]
    }

    function test_widths(data) {
        var W = data.w
        var w = make_window(W, 790)
        var page = page_of(w)
        compare(filled(page, "scenario_guide").objectName, data.narrow ? "scenario_guide_narrow_slot" : "scenario_guide_wide_slot")
        compare(filled(page, "network").objectName, data.narrow ? "network_narrow_slot" : "network_wide_slot")
        compare(page.width, W - 208)
        var view = find(page, "help_scroll_view")
        near_list(rect_in(view, page), [0, 0, W - 208, page.height], "scroll view")
        compare(view.contentWidth, W - 224)
        compare(find(page, "help_column").width, W - 224)
        check_column(page, W)
        var banner = find(page, "flow_banner")
        compare(banner.height, 42)
        near_list(rect_in(find(page, "flow_banner_text"), banner), [14, 0, W - 264, 42], "banner text")

        // Download row: five buttons (W − 298) / 5 wide, 8 apart, the last 30 px empty.
        var section = find(page, "HelpDownloadSection")
        var row = find(section, "download_row")
        var bw = (W - 298) / 5
        for (var i = 0; i < 5; ++i)
            near_list(rect_in(find(row, "HelpPlatformButton_" + platforms[i]), row), [i * (bw + 8), 0, bw, 82], platforms[i])
        fuzzyCompare(row.width - (4 * (bw + 8) + bw), 30, 0.01)

        // Scenario cards.
        var guide = filled(page, "scenario_guide").item
        var cards = [find(guide, "own_devices_card"), find(guide, "lan_coworker_card"), find(guide, "remote_card")]
        if (data.narrow) {
            var H1 = cards[0].height_need, H2 = cards[1].height_need, H3 = cards[2].height_need
            near_list(rect_in(cards[0], guide), [0, 0, W - 236, H1], "card 1")
            near_list(rect_in(cards[1], guide), [0, H1 + 10, W - 236, H2], "card 2")
            near_list(rect_in(cards[2], guide), [0, H1 + H2 + 20, W - 236, H3], "card 3")
        } else {
            var c = (W - 260) / 3
            for (i = 0; i < 3; ++i)
                near_list(rect_in(cards[i], guide), [i * (c + 10), 0, c, guide.height], "card " + (i + 1))
        }
        for (i = 0; i < 3; ++i) {
            var cw = cards[i].width
            near_list(rect_in(find(cards[i], "card_title"), cards[i]).slice(0, 3).concat([find(cards[i], "card_tip_text").width]),
                      [16, 70, cw - 32, cw - 48], "card parts " + i)
            compare(find(find(cards[i], "card_step_row_1"), "card_step_text").width, cw - 60)
            near_list(rect_in(find(cards[i], "card_badge"), cards[i]).slice(0, 1).concat([find(cards[i], "card_badge").width]), [16, 116], "chip")
        }

        // Network cards: every rectangle from the card width.
        var network = filled(page, "network").item
        var C = data.narrow ? W - 236 : (W - 264) / 2
        var R = C - 32
        var L = (R - 182) / 2
        var direct = find(network, "direct_card")
        var encryption = find(network, "encryption_card")
        near_list(rect_in(direct, network), [0, 0, C, data.narrow ? network.direct_need : network.height], "direct card")
        if (data.narrow) {
            near_list(rect_in(encryption, network), [0, network.direct_need + 10, C, network.encryption_need], "encryption card")
        } else {
            near_list(rect_in(encryption, network), [C + 12, 0, C, network.height], "encryption card")
            fuzzyCompare(network.width - (2 * C + 12), 16, 0.01)
        }
        var diagram = find(direct, "direct_diagram")
        near_list(rect_in(diagram, direct).slice(0, 1).concat([diagram.width]), [16, R], "diagram row")
        near_list(rect_in(find(direct, "direct_sender"), diagram), [0, 0, 54, 58], "sender")
        near_list(rect_in(find(direct, "direct_link"), diagram), [62, 0, R - 124, network.diagram_height], "connector")
        near_list(rect_in(find(direct, "direct_receiver"), diagram), [R - 54, 0, 54, 58], "receiver")
        var link = find(direct, "direct_link")
        var group = (network.diagram_height - 37 - network.arrow_height) / 2
        near_list(rect_in(find(direct, "direct_link_pill"), link), [0, group, 112, 24], "pill")
        near_list(rect_in(find(direct, "direct_link_line"), link), [0, group + 29, R - 124, 3], "line")
        near_list(rect_in(find(direct, "direct_link_arrow"), link), [0, group + 37, R - 124, network.arrow_height], "arrow")
        near_list(rect_in(find(direct, "direct_header_titles"), find(direct, "direct_header")).slice(0, 3), [52, 0, R - 52], "text column")
        near_list(rect_in(find(direct, "relay_fallback_text"), find(direct, "relay_fallback_point")).slice(0, 3), [41, 0, R - 41], "relay text")
        near_list(rect_in(find(direct, "custom_relay_text"), find(direct, "custom_relay_point")).slice(0, 3), [25, 0, R - 25], "note text")
        var crypto_row = find(encryption, "encryption_diagram")
        near_list(rect_in(find(encryption, "encryption_line_left"), crypto_row), [62, 0, L, 2], "left line")
        near_list(rect_in(find(encryption, "relay_badge"), crypto_row), [70 + L, 0, 42, 42], "lock badge")
        near_list(rect_in(find(encryption, "relay_icon"), find(encryption, "relay_badge")), [8, 8, 26, 26], "badge icon")
        near_list(rect_in(find(encryption, "encryption_line_right"), crypto_row), [120 + L, 0, L, 2], "right line")
        near_list(rect_in(find(encryption, "encryption_receiver"), crypto_row), [R - 54, 0, 54, 58], "receiver")
        near_list(rect_in(find(encryption, "relay_note_text"), find(encryption, "relay_note")).slice(0, 3), [9, 9, C - 50], "note-box text")
        compare(find(encryption, "encryption_detail").width, R)
    }

    // The worked values of the smallest window.
    function test_minimum_window() {
        var w = make_window(720, 440)
        var page = page_of(w)
        compare([page.width, find(page, "help_column").width, find(page, "help_title").width], [512, 496, 484])
        var banner_text = find(page, "flow_banner_text")
        compare([banner_text.x, banner_text.width], [14, 456])
        fuzzyCompare(find(page, "HelpPlatformButton_windows").width, 84.4, 0.001)
        var network = filled(page, "network").item
        compare([network.row_width, find(network, "direct_link").width, network.link_width], [452, 328, 135])
        var card = find(page, "own_devices_card")
        compare([find(card, "card_title").width, find(find(card, "card_step_row_2"), "card_step_text").width, find(card, "card_tip_text").width], [452, 424, 436])
    }

    function test_resizing_swaps_both_pairs() {
        var w = make_window(967, 790)
        var page = page_of(w)
        var widths = [968, 967, 968, 1160, 720, 968]
        var before = filled(page, "scenario_guide").item
        for (var i = 0; i < widths.length; ++i) {
            var was_narrow = page.narrow
            w.width = widths[i]
            tryCompare(page, "window_width", widths[i])
            var narrow = widths[i] - 208 < 760
            compare(filled(page, "scenario_guide").objectName, narrow ? "scenario_guide_narrow_slot" : "scenario_guide_wide_slot")
            compare(filled(page, "network").objectName, narrow ? "network_narrow_slot" : "network_wide_slot")
            compare(blocks(page).length, 7)
            check_column(page, widths[i])
            var now = filled(page, "scenario_guide").item
            // Crossing the threshold builds new blocks; staying on one side keeps them.
            compare(now === before, was_narrow === narrow, "width " + widths[i])
            before = now
        }
    }

    // Heights

    function card_formula(card) {
        var rows = ["card_step_row_1", "card_step_row_2", "card_step_row_3"].map(function(name) {
            return Math.max(20, need(find(find(card, name), "card_step_text")))
        })
        return 212 + need(find(card, "card_title")) + need(find(card, "card_summary")) + rows[0] + rows[1] + rows[2] + need(find(card, "card_tip_text"))
    }

    function header_formula(card, prefix) {
        return Math.max(42, need(find(card, prefix + "_title")) + 4 + need(find(card, prefix + "_summary")))
    }

    function test_heights_data() {
        return [ { tag: "stacked", w: 720 }, { tag: "stacked wide", w: 967 }, { tag: "side by side", w: 968 }, { tag: "side by side wide", w: 1298 } ]
    }

    function test_heights(data) {
        var w = make_window(data.w, 440)
        var page = page_of(w)
        var guide = filled(page, "scenario_guide").item
        var cards = [find(guide, "own_devices_card"), find(guide, "lan_coworker_card"), find(guide, "remote_card")]
        var H = cards.map(card_formula)
        for (var i = 0; i < 3; ++i)
            compare(cards[i].height_need, H[i], "card " + (i + 1))
        if (guide.wide) {
            compare(guide.height_need, Math.max(H[0], H[1], H[2]))
            for (i = 0; i < 3; ++i)
                compare(cards[i].height, guide.height_need)
        } else {
            compare(guide.height_need, H[0] + H[1] + H[2] + 20)
            for (i = 0; i < 3; ++i)
                compare(cards[i].height, H[i])
        }
        compare(guide.height, guide.height_need)

        var network = filled(page, "network").item
        var direct = find(network, "direct_card")
        var encryption = find(network, "encryption_card")
        var a = find(direct, "direct_link_arrow").implicitHeight
        var Hd = 16 + header_formula(direct, "direct") + 12 + 1 + 12 + Math.max(58, 37 + a) + 12
                 + Math.max(32, need(find(direct, "relay_fallback_text"))) + 12 + Math.max(17, need(find(direct, "custom_relay_text"))) + 16
        var He = 16 + header_formula(encryption, "encryption") + 12 + 1 + 12 + 58 + 12
                 + need(find(encryption, "encryption_detail")) + 12 + need(find(encryption, "relay_note_text")) + 18 + 16
        compare(network.direct_need, Hd)
        compare(network.encryption_need, He)
        compare(network.height, network.wide ? Math.max(Hd, He) : Hd + 10 + He)
        compare(direct.height, network.wide ? network.height : Hd)
        compare(encryption.height, network.wide ? network.height : He)

        // The page is shorter than its blocks: the scroll range ends at the download section.
        var view = find(page, "help_scroll_view")
        var section = find(page, "HelpDownloadSection")
        compare(section.height, need(find(section, "download_heading")) + 3 + need(find(section, "download_description")) + 10 + 82)
        verify(view.contentHeight > view.height)
        compare(view.contentHeight, section.y + section.height)
        compare(view.contentY, 0)
        view.contentY = view.contentHeight - view.height
        waitForRendering(w.contentItem)
        // A new visit builds a new page, scrolled to the top.
        w.current_page = "send"
        compare(findChild(w.contentItem, "HelpPage"), null)
        w.current_page = "help"
        var again = page_of(w)
        verify(again !== page)
        compare(find(again, "help_scroll_view").contentY, 0)
        // A page taller than its blocks does not scroll: they stand at the top.
        var tall = view.contentHeight + 200
        w.height = tall
        tryCompare(again, "height", tall - 66)
        view = find(again, "help_scroll_view")
        compare(view.contentHeight, view.height)
        compare(find(again, "help_title").y, 0)
        verify(find(again, "HelpDownloadSection").y + find(again, "HelpDownloadSection").height < view.height)
    }

    // Surplus

    function test_scenario_surplus() {
        var w = make_window(1160, 790)
        var guide = filled(page_of(w), "scenario_guide").item
        var cards = [find(guide, "own_devices_card"), find(guide, "lan_coworker_card"), find(guide, "remote_card")]
        var long_text = cards[0].description
        for (var k = 0; k < 6; ++k)
            long_text += " " + cards[0].description
        cards[0].description = long_text
        var tallest = cards[0].height_need
        verify(tallest > cards[1].height_need && tallest > cards[2].height_need)
        compare(guide.height, tallest)
        for (var i = 0; i < 3; ++i) {
            var card = cards[i]
            var share = (tallest - card.height_need) / 3
            compare(card.height, tallest)
            fuzzyCompare(find(card, "card_title").height, need(find(card, "card_title")) + share, 0.01)
            fuzzyCompare(find(card, "card_summary").height, need(find(card, "card_summary")) + share, 0.01)
            var tip = find(card, "card_tip")
            fuzzyCompare(tip.height, need(find(card, "card_tip_text")) + 16 + share, 0.01)
            fuzzyCompare(find(card, "card_tip_text").height, tip.height - 16, 0.01)
            // The fixed parts keep their sizes and the note box still ends 16 px above the bottom.
            compare(find(card, "card_divider").height, 1)
            compare(find(card, "card_step_row_1").height, Math.max(20, need(find(find(card, "card_step_row_1"), "card_step_text"))))
            fuzzyCompare(tip.y + tip.height, tallest - 16, 0.01)
            compare(find(card, "card_icon").y, 16)
            compare(find(card, "card_title").y, 70)
        }
        // A card whose title is no scenario's shows the cloud.
        cards[0].title = "Something else"
        verify(find(cards[0], "card_icon").source.toString().indexOf("help_cloud") >= 0)
    }

    function test_network_surplus_data() {
        return [ { tag: "encryption card shorter", grow: "relay_fallback_text" }, { tag: "direct card shorter", grow: "encryption_detail" } ]
    }

    function test_network_surplus(data) {
        var w = make_window(1160, 790)
        var network = filled(page_of(w), "network").item
        var text = find(network, data.grow)
        var long_text = text.text
        for (var k = 0; k < 8; ++k)
            long_text += " " + text.text
        text.text = long_text
        var K = network.height
        compare(K, Math.max(network.direct_need, network.encryption_need))
        var direct = find(network, "direct_card")
        var encryption = find(network, "encryption_card")
        compare([direct.height, encryption.height], [K, K])
        if (data.grow === "relay_fallback_text") {
            verify(network.direct_need > network.encryption_need)
            var half = (K - network.encryption_need) / 2
            var body = find(encryption, "encryption_detail")
            var note = find(encryption, "relay_note")
            fuzzyCompare(body.height, need(body) + half, 0.01)
            fuzzyCompare(note.height, need(find(note, "relay_note_text")) + 18 + half, 0.01)
            fuzzyCompare(note.y, body.y + body.height + 12, 0.01)
            fuzzyCompare(note.y + note.height, K - 16, 0.01)
            compare(find(note, "relay_note_text").y, 9)
        } else {
            verify(network.encryption_need > network.direct_need)
            // The direct card's rows keep their places; the surplus stays empty at its bottom.
            var last = find(direct, "custom_relay_point")
            fuzzyCompare(last.y + last.height + 16, network.direct_need, 0.01)
            verify(last.y + last.height + 16 < K)
            compare(find(direct, "direct_header").y, 16)
        }
    }

    // Single-line labels keep their line and stay centred on their box, also when wider than it.
    function test_single_line_labels() {
        var w = make_window(720, 790)
        var page = page_of(w)
        var card = find(page, "own_devices_card")
        card.chip_text = "A considerably longer chip label than fits"
        var chip = find(card, "card_badge"), chip_label = find(card, "card_badge_text")
        verify(chip_label.width > 116)
        compare([chip.width, chip.height, chip.clip], [116, 25, false])
        fuzzyCompare(chip_label.x, (116 - chip_label.width) / 2, 0.01)
        compare(chip_label.lineCount, 1)
        var pill = find(page, "direct_link_pill"), pill_label = find(page, "direct_link_pill_text")
        pill_label.text = "A path label wider than its pill"
        verify(pill_label.width > 112)
        compare([pill.width, pill.height, pill.clip], [112, 24, false])
        fuzzyCompare(pill_label.x, (112 - pill_label.width) / 2, 0.01)
        // A one-line step leaves its row 20 high, the badge at the row's top left.
        var row = find(card, "card_step_row_1")
        compare(find(row, "card_step_text").lineCount, 1)
        compare(row.height, 20)
        compare([find(row, "card_step_circle").x, find(row, "card_step_circle").y], [0, 0])
        // A step of several lines makes its row as high as its text, the badge still at the top.
        card.step_one = card.step_two + " " + card.step_two + " " + card.step_two + " " + card.step_two
        verify(find(row, "card_step_text").lineCount > 1)
        compare(row.height, need(find(row, "card_step_text")))
        compare([find(row, "card_step_circle").x, find(row, "card_step_circle").y], [0, 0])
    }

    // Colours

    function test_colours_data() {
        return [
            { tag: "light teal", theme: "light", accent: "teal", dark: false, tint: "#f0faf8", accent_color: "#0f766e" },
            { tag: "dark teal", theme: "dark", accent: "teal", dark: true, tint: "#193a37", accent_color: "#0f766e" },
            { tag: "light rose", theme: "light", accent: "rose", dark: false, tint: "#f5edf0", accent_color: "#9e4a68" },
            { tag: "dark blue", theme: "dark", accent: "blue", dark: true, tint: "#23344d", accent_color: "#4a6fa5" }
        ]
    }

    function test_colours(data) {
        var w = make_window(720, 790, { theme: data.theme, accent_theme: data.accent })
        var page = page_of(w)
        var dark = data.dark
        var primary = dark ? "#e5edf0" : "#111827", secondary = dark ? "#a0b0b7" : "#6b7280"
        var surface = dark ? "#202d35" : "#ffffff", border = dark ? "#3b4a53" : "#e7e9ed"
        var shadow = dark ? "#00000000" : "#0a101828"
        var hex = data.accent_color.substr(1)
        same_color(find(page, "help_title").color, primary, "title")
        same_color(find(page, "help_subtitle").color, secondary, "subtitle")
        same_color(find(page, "section_heading_text").color, primary, "heading")
        same_color(find(page, "section_subheading_text").color, secondary, "subheading")
        same_color(find(page, "flow_banner").color, surface, "banner")
        same_color(find(page, "flow_banner").border.color, border, "banner border")
        same_color(find(page, "flow_banner_text").color, primary, "banner text")
        var cards = ["own_devices_card", "lan_coworker_card", "remote_card"]
        var glyphs = ["help_devices", "help_network", "help_cloud"]
        for (var i = 0; i < 3; ++i) {
            var card = find(page, cards[i])
            same_color(find(card, "card_shadow").color, shadow, "shadow")
            same_color(find(card, "card_frame").color, surface, "card")
            same_color(find(card, "card_frame").border.color, border, "card border")
            same_color(find(card, "card_divider").color, border, "divider")
            compare(find(card, "card_icon").source.toString(), "image://glyph/" + glyphs[i] + "/" + hex)
            same_color(find(card, "card_title").color, primary, "card title")
            same_color(find(card, "card_badge").color, data.tint, "chip")
            same_color(find(card, "card_badge_text").color, data.accent_color, "chip label")
            same_color(find(card, "card_summary").color, secondary, "description")
            same_color(find(card, "card_tip").color, dark ? "#293840" : data.tint, "note box")
            same_color(find(card, "card_tip_text").color, secondary, "note")
            for (var k = 1; k <= 3; ++k) {
                var row = find(card, "card_step_row_" + k)
                same_color(find(row, "card_step_circle").color, data.accent_color, "badge")
                same_color(find(row, "card_step_number").color, "#ffffff", "step number")
                compare(find(row, "card_step_number").text, String(k))
                same_color(find(row, "card_step_text").color, primary, "step text")
            }
        }
        var network = filled(page, "network").item
        same_color(find(network, "direct_card_shadow").color, shadow, "shadow 1")
        same_color(find(network, "encryption_card_shadow").color, shadow, "shadow 2")
        same_color(find(network, "relay_fallback_badge").color, dark ? "#293840" : "#f3f5f6", "relay box")
        compare(find(network, "relay_fallback_icon").source.toString(), "image://glyph/help_servers/" + secondary.substr(1))
        compare(find(network, "custom_relay_icon").source.toString(), "image://glyph/help_gear/" + hex)
        compare(find(network, "relay_icon").source.toString(), "image://glyph/help_shield/" + hex)
        same_color(find(network, "relay_note").color, data.tint, "note box")
        same_color(find(network, "relay_note_text").color, data.accent_color, "note-box text")
        same_color(find(network, "relay_fallback_text").color, primary, "relay text")
        same_color(find(network, "custom_relay_text").color, secondary, "note text")
        same_color(find(network, "encryption_detail").color, primary, "body")
        same_color(find(network, "direct_title").color, primary, "direct title")
        same_color(find(network, "encryption_summary").color, secondary, "encryption description")
        var nodes = [["direct_sender", "help_devices"], ["direct_receiver", "help_cloud"], ["encryption_sender", "help_devices"], ["encryption_receiver", "help_cloud"]]
        for (i = 0; i < nodes.length; ++i) {
            var node = find(network, nodes[i][0])
            compare(find(node, "icon").source.toString(), "image://glyph/" + nodes[i][1] + "/" + hex)
            same_color(find(node, "caption").color, secondary, "node label")
        }
        for (i = 0; i < 5; ++i) {
            var button = find(page, "HelpPlatformButton_" + platforms[i])
            same_color(button.color, surface, "button")
            same_color(button.border.color, border, "button border")
            same_color(find(button, "label").color, primary, "button label")
            verify(find(button, "platform_glyph_0").source.toString().endsWith("/" + hex))
        }
    }

    // Every colour-bearing value of the page, keyed by the chain of object names and child indexes.
    function colour_values(root) {
        var values = {}
        function walk(item, key) {
            // Only what is drawn: fills, text colours, borders and the tinted images.
            var fields = ["color", "source"]
            for (var f = 0; f < fields.length; ++f) {
                if (item[fields[f]] !== undefined)
                    values[key + "." + fields[f]] = String(item[fields[f]])
            }
            if (item.border !== undefined && item.border.color !== undefined)
                values[key + ".border"] = String(item.border.color)
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i], key + "/" + i + ":" + item.children[i].objectName)
        }
        walk(root, "page")
        return values
    }

    // The object names whose colours differ between two walks, sorted, with repeats.
    function changed_names(before, after) {
        var names = []
        for (var key in after) {
            if (before[key] !== after[key]) {
                var name = key.substring(key.lastIndexOf("/") + 1)
                names.push(name.substring(name.indexOf(":") + 1, name.lastIndexOf(".")))
            }
        }
        var unique = {}
        for (var i = 0; i < names.length; ++i)
            unique[names[i]] = (unique[names[i]] || 0) + 1
        return Object.keys(unique).sort().map(function(n) { return n + " ×" + unique[n] })
    }

    function test_accent_recolours_exactly_data() {
        return [
            { tag: "accent, light", dark: false, property: "accent_color", value: "#123456",
              // the parts of the three cards, the network parts, the four node icons, the six platform glyphs
              changed: ["card_badge_text ×3", "card_icon ×3", "card_step_circle ×9", "custom_relay_icon ×1", "direct_header_icon ×1",
                        "direct_link_arrow ×1", "direct_link_line ×1", "direct_link_pill_text ×1", "encryption_header_icon ×1",
                        "encryption_line_left ×1", "encryption_line_right ×1", "icon ×4", "platform_glyph_0 ×5", "platform_glyph_1 ×1",
                        "relay_icon ×1", "relay_note_text ×1"] },
            { tag: "tint, light", dark: false, property: "accent_color_tint", value: "#abcdef",
              changed: ["card_badge ×3", "card_tip ×3", "direct_header_badge ×1", "direct_link_pill ×1", "encryption_header_badge ×1", "relay_badge ×1", "relay_note ×1"] },
            { tag: "tint, dark", dark: true, property: "accent_color_tint", value: "#abcdef",
              changed: ["card_badge ×3", "direct_header_badge ×1", "direct_link_pill ×1", "encryption_header_badge ×1", "relay_badge ×1", "relay_note ×1"] }
        ]
    }

    function test_accent_recolours_exactly(data) {
        var w = make_window(720, 790, { theme: data.dark ? "dark" : "light" })
        var page = page_of(w)
        var before = colour_values(page)
        w[data.property] = data.value
        var after = colour_values(page)
        var expected = data.changed
        var changed = changed_names(before, after)
        compare(changed.join(", "), expected.join(", "), "changed: " + changed.join(", "))
    }

    // Hover

    function test_hover_fades_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }

    function test_hover_fades(data) {
        var w = make_window(1160, 2000, { theme: data.dark ? "dark" : "light" })
        var button = find(page_of(w), "HelpPlatformButton_linux")
        var accent = w.accent_color
        var rest = data.dark ? "#202d35" : "#ffffff"
        var hover = data.dark ? "#293840" : w.accent_color_tint
        var started = Date.now()
        mouseMove(button, button.width / 2, 41)
        verify(button.hovered)
        // The label turns at once; background and border glide.
        same_color(find(button, "label").color, accent, "label")
        verify(!Qt.colorEqual(button.color, hover), "background starts at once, not there yet")
        tryVerify(function() { return Qt.colorEqual(button.color, hover) && Qt.colorEqual(button.border.color, accent) }, 2000)
        verify(Date.now() - started >= 120, "the fade took " + (Date.now() - started) + " ms")
        // A palette switch while hovered glides the background too.
        w.theme = data.dark ? "light" : "dark"
        var switched = data.dark ? w.accent_color_tint : "#293840"
        verify(!Qt.colorEqual(button.color, switched))
        tryVerify(function() { return Qt.colorEqual(button.color, switched) }, 2000)
        same_color(button.border.color, accent, "border stays the accent")
        started = Date.now()
        mouseMove(find(page_of(w), "help_title"), 5, 5)
        verify(!button.hovered)
        same_color(find(button, "label").color, data.dark ? "#111827" : "#e5edf0", "label back at once")
        tryVerify(function() { return Qt.colorEqual(button.color, data.dark ? "#ffffff" : "#202d35") }, 2000)
        verify(Date.now() - started >= 120)
    }

    // Buttons

    function test_download_buttons() {
        var w = make_window(1160, 2000)
        var page = page_of(w)
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "open_download_url" })
        var prefix = null
        for (var i = 0; i < 5; ++i) {
            var button = find(page, "HelpPlatformButton_" + platforms[i])
            mouseClick(button)
            compare(spy.count, 2 * i + 1)
            var address = spy.signalArguments[2 * i][0]
            verify(/^https:\/\/[a-z0-9.-]+\/raroruvud#[a-z]+$/.test(address), address)
            compare(address.substring(address.indexOf("#")), "#" + platforms[i])
            if (prefix === null)
                prefix = address.substring(0, address.indexOf("#"))
            compare(address, prefix + "#" + platforms[i])
            // The accessible press acts as a click.
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, find(button, "label").text)
            button.Accessible.pressAction()
            compare(spy.count, 2 * i + 2)
            compare(spy.signalArguments[2 * i + 1][0], address)
        }
    }

    function test_platform_glyphs() {
        var w = make_window(720, 2000)
        var page = page_of(w)
        var names = ["platform_windows", "platform_linux", "platform_macos", "platform_android"]
        for (var i = 0; i < 4; ++i) {
            var button = find(page, "HelpPlatformButton_" + platforms[i])
            var glyph = find(button, "platform_glyph_0")
            compare(findChild(button, "platform_glyph_1"), null)
            near_list(rect_in(glyph, button).slice(0, 1).concat([glyph.width, glyph.height]), [(button.width - 28) / 2, 28, 28], names[i])
            verify(glyph.source.toString().indexOf("/" + names[i] + "/") > 0)
        }
        var ios = find(page, "HelpPlatformButton_ios")
        var tablet = find(ios, "platform_glyph_0"), phone = find(ios, "platform_glyph_1")
        near_list(rect_in(tablet, ios).slice(0, 1).concat([tablet.width, tablet.height]), [(ios.width - 38) / 2, 22, 25], "tablet")
        near_list(rect_in(phone, ios).slice(0, 1).concat([phone.width, phone.height]), [(ios.width - 38) / 2 + 23, 15, 25], "phone")
        // Icon and caption stay centred as a pair, also when the caption wraps at 84.4 px.
        for (i = 0; i < 5; ++i) {
            button = find(page, "HelpPlatformButton_" + platforms[i])
            var slot = find(button, "icon_slot"), label = find(button, "label")
            fuzzyCompare(slot.y, 82 - (label.y + label.height), 0.01)
            compare(label.y, slot.y + slot.height + 7)
        }
    }

    function test_nothing_else_raises_anything() {
        var w = make_window(1160, 2000)
        var page = page_of(w)
        // The main window's own callbacks: the functions a plain window lacks, but for the
        // value-returning ones, which the glue answers and which are no signals.
        var plain = createTemporaryObject(plain_window, null)
        var answered = ["identity_code_valid", "limit_favorite_name", "normalize_identity_code", "normalize_pairing_code",
                        "pairing_code_valid", "paste_clipboard", "validate_device_name", "validate_favorite_name"]
        var spies = []
        for (var key in w) {
            if (typeof w[key] === "function" && plain[key] === undefined && !key.endsWith("Changed") && answered.indexOf(key) < 0)
                spies.push(createTemporaryObject(signal_spy, test_case, { target: w, signalName: key }))
        }
        verify(spies.length >= 75, spies.length)
        verify(spies.every(function(s) { return s.valid }))
        var row = find(page, "download_row")
        var row_top = row.mapToItem(page, 0, 0).y
        var view = find(page, "help_scroll_view")
        for (var y = 5; y < view.contentHeight - 5; y += 23) {
            if (y >= row_top - 2 && y <= row_top + 84)
                continue
            for (var x = 5; x < page.width; x += 37)
                mouseClick(page, x, y)
        }
        // Between the buttons and in the empty strip at the row's end.
        var bw = (w.width - 298) / 5
        for (var i = 0; i < 4; ++i)
            mouseClick(row, (i + 1) * (bw + 8) - 4, 41)
        mouseClick(row, row.width - 10, 41)
        for (i = 0; i < spies.length; ++i)
            compare(spies[i].count, 0, spies[i].signalName)
    }

    // Screenshots of the whole column, Chinese (the English ones are taken with the live switch).

    function test_screenshots_data() {
        return [
            { tag: "720-light", w: 720, theme: "light" },
            { tag: "720-dark", w: 720, theme: "dark" },
            { tag: "1160-light", w: 1160, theme: "light" },
            { tag: "1160-dark", w: 1160, theme: "dark" }
        ]
    }

    function test_screenshots(data) {
        var w = make_window(data.w, 790, { theme: data.theme })
        var page = page_of(w)
        var tall = find(page, "help_scroll_view").contentHeight + 66
        w.height = tall
        waitForRendering(w.contentItem)
        compare(page.height, tall - 66)
        // The window is as tall as the column needs, so the grab shows all of it.
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/help-" + data.tag + "-zh.png")
        // The banner's fill shows through at its middle.
        var banner = find(page, "flow_banner")
        var p = banner.mapToItem(null, banner.width - 20, 21)
        verify(Qt.colorEqual(image.pixel(p.x, p.y), data.theme === "dark" ? "#202d35" : "#ffffff"))
    }
}
