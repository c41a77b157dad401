.pragma library

// The Settings page's colour roles, light and dark, and the stacking of a card's rows.
function primary(dark) { return dark ? "#e5edf0" : "#111827"; }
function secondary(dark) { return dark ? "#a0b0b7" : "#6b7280"; }
function hover_surface(dark) { return dark ? "#33434b" : "#e9eef0"; }
function border(dark) { return dark ? "#3b4a53" : "#e7e9ed"; }
function control(dark) { return dark ? "#293840" : "#ffffff"; }

// The label colour on a choice filled with the accent: dark on the mustard accent, else white.
function on_accent(accent) {
    return Qt.colorEqual(accent, "#b08d2f") ? "#111827" : "#ffffff";
}

// Tops of cells stacked from start with spacing between present cells; a null height is an
// absent cell, which takes no room and no spacing (its top is where the next cell would start).
function stack(start, heights, spacing) {
    var tops = [];
    var at = start;
    var first = true;
    for (var i = 0; i < heights.length; ++i) {
        if (heights[i] === null) {
            tops.push(at + (first ? 0 : spacing));
            continue;
        }
        if (!first)
            at += spacing;
        tops.push(at);
        at += heights[i];
        first = false;
    }
    return { tops: tops, end: at };
}
