pragma Singleton
import QtQuick

// Every colour the windows draw, named by the role it plays. A colour that differs between the
// light and the dark palette is a function of the window's dark flag (true: dark); one that is
// the same in both is a plain value. The values are the strings the markup assigns, so a role
// converts to the same colour wherever a literal stood before.
QtObject {
    // The neutral palette.
    function primary_text(dark) { return dark ? "#e5edf0" : "#111827"; }
    function secondary_text(dark) { return dark ? "#a0b0b7" : "#6b7280"; }
    function strong_text(dark) { return dark ? "#d2dce1" : "#374151"; }
    function disabled_text(dark) { return dark ? "#8998a0" : "#9aa1ad"; }
    function disabled_label(dark) { return dark ? "#5f6e76" : "#b3b9c2"; }
    function window_background(dark) { return dark ? "#182229" : "#ffffff"; }
    function panel(dark) { return dark ? "#202d35" : "#ffffff"; }
    function field(dark) { return dark ? "#293840" : "#ffffff"; }
    function hairline(dark) { return dark ? "#3b4a53" : "#e7e9ed"; }
    function divider(dark) { return dark ? "#33434b" : "#eef0f3"; }
    function hover_fill(dark) { return dark ? "#33434b" : "#e9eef0"; }
    function row_hover_fill(dark) { return dark ? "#293840" : "#f9fafb"; }
    function inactive_fill(dark) { return dark ? "#27343a" : "#f2f4f5"; }
    function control_outline(dark) { return dark ? "#768790" : "#868e9c"; }
    function chevron(dark) { return dark ? "#a0b0b7" : "#52636b"; }
    // The Settings page's background in the light palette; the other pages keep the window's.
    readonly property string settings_background: "#f3f5f6"
    // Hover fill of the accent-tinted flat buttons in the dark palette (the light one is the tint).
    readonly property string raised_dark: "#293840"
    // A plain outline of secondary buttons, the same in both palettes.
    readonly property string outline: "#d0d5dd"
    readonly property string dashed_border: "#d1d5db"
    // Labels and glyphs of controls that cannot be used.
    readonly property string inactive: "#98a2b3"

    // The accent palette: key, accent, accent dark, tint light, tint dark, secondary light,
    // secondary dark. Keys are compared exactly; anything else, "teal" included, gets teal, the
    // first row and the accent of the windows that have no choice of their own.
    readonly property var accent_rows: [
        ["teal", "#0f766e", "#0b5e55", "#f0faf8", "#193a37", "#7fc4bb", "#4e9a91"],
        ["blue", "#4a6fa5", "#3b5b8a", "#eef3f8", "#23344d", "#9fb3d0", "#7898c5"],
        ["purple", "#6b5b95", "#584b7d", "#f1eef7", "#332a45", "#b0a4c7", "#9f8bcb"],
        ["orange", "#c05621", "#9c431b", "#f8efea", "#44291f", "#d99271", "#d8845c"],
        ["rose", "#9e4a68", "#7e3c54", "#f5edf0", "#3b2932", "#c68a9d", "#c9859b"],
        ["pine", "#4a7c59", "#386144", "#eff5f0", "#25382b", "#8faf98", "#79a989"],
        ["mustard", "#b08d2f", "#a88734", "#f7f3e8", "#3c341f", "#c4ac65", "#c6aa53"],
        ["coffee", "#8d6e63", "#6e554d", "#f4efed", "#342b28", "#b6a096", "#a98c7f"],
        ["slate", "#64748b", "#475569", "#eff2f6", "#293341", "#a3aec0", "#90a2bc"],
        ["bean", "#b0708a", "#8d5a70", "#f5eef1", "#3c2c34", "#c394a7", "#be8ea2"]
    ]
    function accent_row(key) {
        for (var i = 1; i < accent_rows.length; ++i) {
            if (accent_rows[i][0] === key)
                return accent_rows[i];
        }
        return accent_rows[0];
    }
    function accent(key) { return accent_row(key)[1]; }
    function accent_dark(key) { return accent_row(key)[2]; }
    function tint(key, dark) { return accent_row(key)[dark ? 4 : 3]; }
    function secondary(key, dark) { return accent_row(key)[dark ? 6 : 5]; }
    // The accent swatches of the accent picker, in the picker's order.
    readonly property var accent_swatches: accent_rows.map(function (row) { return row[1]; })
    // The teal accent, which the windows without a main window to follow keep.
    readonly property string default_accent: accent_rows[0][1]
    readonly property string default_accent_dark: accent_rows[0][2]
    readonly property string default_accent_tint: accent_rows[0][3]
    readonly property string mustard_accent: accent("mustard")
    // Labels on an accent fill: dark on the mustard accent, else white.
    readonly property string label_on_accent: "#ffffff"
    readonly property string label_on_mustard: "#111827"
    function on_accent(accent_color) {
        return Qt.colorEqual(accent_color, mustard_accent) ? label_on_mustard : label_on_accent;
    }
    // The mustard accent is too light for text on the window; its texts take this shade.
    readonly property string mustard_text: "#8f7125"
    // The product name in the rail and the About dialog, and the logo on the teal accent.
    function brand_text(dark) { return dark ? "#41bdb0" : "#0f766e"; }
    readonly property string logo_on_teal: "#343a47"

    // Danger: destructive buttons, failures and removal.
    readonly property string danger: "#b42318"
    readonly property string danger_hover: "#912018"
    readonly property string label_on_danger: "#ffffff"
    function danger_text(dark) { return dark ? "#fca5a5" : "#b42318"; }
    function danger_hover_fill(dark) { return dark ? "#522a2a" : "#fee4e2"; }
    function relay_remove_hover(dark) { return dark ? "#3d2b2d" : "#fce8e6"; }
    // Status.
    readonly property string service_running: "#15803d"
    readonly property string device_online: "#22c55e"
    readonly property string device_offline: "#98a2b3"
    readonly property string badge: "#e5484d"
    readonly property string badge_text: "#ffffff"

    // Shadows and shades.
    readonly property string card_shadow: "#0a101828"
    function help_card_shadow(dark) { return dark ? "#00000000" : card_shadow; }
    readonly property string popup_shadow: "#14101828"
    readonly property string menu_shadow: "#10182826"
    function window_shadow(dark) { return dark ? "#00000070" : "#10182830"; }
    readonly property string rail_selection_shade: "#1018280f"
    readonly property string send_arrow_divider: "#ffffff55"
    readonly property string send_arrow_shadow: "#00000025"
    // The invisible shape a drop shadow is cast from.
    readonly property string shadow_source: "black"
    function swatch_border(dark) { return dark ? "#66ffffff" : "#1a000000"; }

    // Small windows, dialogs and notices.
    function dialog_surface(dark) { return dark ? "#263740" : "#f7f9fa"; }
    function dialog_hover_fill(dark) { return dark ? "#33434b" : "#f2f4f7"; }
    function notice_button_fill(dark) { return dark ? "#263740" : "#ffffff"; }
    function quit_window_border(dark) { return dark ? "#78939b" : "#667c82"; }
    function toast_fill(dark) { return dark ? "#3b3323" : "#fff8e6"; }
    function toast_border(dark) { return dark ? "#8a6d32" : "#e4c46a"; }
    function link_hover_fill(dark) { return dark ? "#293840" : "#eef5f4"; }
    // The update dialog's release-notes box and its download row.
    function notes_fill(dark) { return dark ? "#202d35" : "#f7f9f9"; }
    function download_row_fill(dark) { return dark ? "#202d35" : "#fbfcfc"; }

    // The transfer-tasks window.
    function tasks_border(dark) { return dark ? "#71838e" : "#aebbc6"; }
    function tasks_header(dark) { return dark ? "#263740" : "#f7f9fb"; }
    function tasks_hide_button(dark) { return dark ? "#33434b" : "#eef1f5"; }
    function tasks_hide_hover(dark) { return dark ? "#41535b" : "#dde4ea"; }
    function task_card(dark) { return dark ? "#202d35" : "#f8fafc"; }
    function task_card_border(dark) { return dark ? "#4a5a63" : "#d1d5db"; }
    function task_divider(dark) { return dark ? "#33434b" : "#e9ecef"; }
    function task_item_list(dark) { return dark ? "#131c22" : "#f8fafc"; }

    // The frame: rail, banners.
    function rail_background(dark) { return dark ? "#202d35" : "#f4f5f7"; }
    function rail_hover_fill(dark) { return dark ? "#293840" : "#eceff1"; }
    function footer_button_border(dark) { return dark ? "#3b4a53" : "#e8ebef"; }
    // Server banners: background, border, glyph, text.
    readonly property var unavailable_banner_light: ["#FFF0F0", "#E28A8A", "#C43D3D", "#8A1C1C"]
    readonly property var unavailable_banner_dark: ["#3F2428", "#8F3030", "#F28B82", "#FFC1BA"]
    readonly property var backup_banner_light: ["#FFF5D6", "#F2C66D", "#B86E00", "#754900"]
    readonly property var backup_banner_dark: ["#3B2E1A", "#7C4A12", "#F0B34F", "#F7D89A"]

    // Send page.
    function device_hover_fill(dark) { return dark ? "#293840" : "#f1f5f9"; }
    function device_tile_border(dark) { return dark ? "#60717a" : "#cbd5e1"; }
    function send_button_disabled(dark) { return dark ? "#33414a" : "#c9d0d7"; }
    function filter_chooser_border(dark) { return dark ? "#315c58" : "#b7dfd9"; }
    function filter_chooser_fill(dark) { return dark ? "#172d2d" : "#f0f9f8"; }
    function combo_selected_fill(dark) { return dark ? "#193a37" : "#f0faf8"; }
    readonly property string thumbnail_remove_hover: "#dc2626"
    readonly property string thumbnail_remove: "#cc1f2937"
    readonly property color thumbnail_remove_glyph: Qt.rgba(1, 1, 1, 1)
    function thumbnail_backdrop(dark) { return dark ? "#293840" : "#f4f6f8"; }

    // Image viewer.
    function viewer_button(dark) { return dark ? "#334155" : "#e5e7eb"; }
    function viewer_close_hover(dark) { return dark ? "#b91c1c" : "#dc2626"; }
    readonly property string viewer_close_glyph_hover: "#ffffff"

    // History.
    function entry_hover_fill(dark) { return dark ? "#293840" : "#fbfcfc"; }
    function status_success_fill(dark) { return dark ? "#1e4036" : "#dcf3e8"; }
    function status_failed_fill(dark) { return dark ? "#4a292b" : "#fde8e7"; }
    function status_other_fill(dark) { return dark ? "#35434a" : "#eef1f2"; }
    function status_success_text(dark) { return dark ? "#86efac" : "#15803d"; }
    function status_failed_text(dark) { return dark ? "#fca5a5" : "#b91c1c"; }
    function sent_badge(dark) { return dark ? "#1d3b37" : "#e4f3f0"; }
    function received_badge(dark) { return dark ? "#26364b" : "#eaf0fa"; }
    readonly property string check_mark: "#ffffff"

    // Settings.
    function card_highlight(dark) { return dark ? "#293840" : "#f8fafb"; }
    function mode_selected_fill(dark) { return dark ? "#233a3a" : "#e8f5f3"; }
    function mode_hover_fill(dark) { return dark ? "#293840" : "#f4f7f8"; }
    function switch_track(dark) { return dark ? "#43535b" : "#aab5b9"; }
    function switch_track_hover(dark) { return dark ? "#617078" : "#89969b"; }
    readonly property string switch_knob: "#ffffff"
    readonly property string switch_knob_blur: "#11000000"
    readonly property string switch_knob_shadow: "#22000000"
    // Help page.
    function relay_box(dark) { return dark ? raised_dark : settings_background; }
    readonly property string step_number: "#ffffff"

    // Attachment icons: the tile behind each kind's glyph, and the glyph.
    readonly property string attachment_teal_tile: "#f0faf8"
    readonly property string attachment_image_tile: "#fffbeb"
    readonly property string attachment_slides_tile: "#fff7ed"
    readonly property string attachment_video_tile: "#fff1f2"
    readonly property string attachment_program_tile: "#eef2ff"
    readonly property string attachment_folder_tile: "#f9fafb"
    readonly property string attachment_image: "#d97706"
    readonly property string attachment_text: "#0f766e"
    readonly property string attachment_slides: "#ea580c"
    readonly property string attachment_video: "#e11d48"
    readonly property string attachment_program: "#4f46e5"
    readonly property string attachment_other: "#6b7280"
}
