.pragma library

// The update dialog's card column: fixed rows keep their heights, text rows start at their natural
// heights and share the spare height of the 492 px card equally. `text_heights` holds the natural
// heights of the description, the package heading, the note and (when shown) the error text.
// Returns the rows from the header to the button row as [y, height] pairs.
var fixed = { header: 42, versions: 70, package_panel: 100, buttons: 40 };

function card_rows(text_heights) {
    var naturals = text_heights.map(function (h) { return Math.ceil(h); });
    var heights = [fixed.header, naturals[0], fixed.versions, naturals[1], fixed.package_panel, naturals[2]];
    var text_rows = [1, 3, 5];
    if (naturals.length > 3) {
        heights.push(naturals[3]);
        text_rows.push(6);
    }
    heights.push(fixed.buttons);
    var used = 0;
    for (var i = 0; i < heights.length; ++i)
        used += heights[i];
    var spare = 452 - 11 * (heights.length - 1) - used;
    if (spare > 0) {
        for (var j = 0; j < text_rows.length; ++j)
            heights[text_rows[j]] += spare / text_rows.length;
    }
    var rows = [];
    var y = 20;
    for (var k = 0; k < heights.length; ++k) {
        rows.push([y, heights[k]]);
        y += heights[k] + 11;
    }
    return rows;
}

// Children of a stretching column without spacers: each grows by an equal share of the spare
// length; returns [offset, length] pairs from the leading padding on.
function share(naturals, length, padding, spacing) {
    var sizes = naturals.map(function (h) { return Math.ceil(h); });
    var used = 2 * padding + spacing * (sizes.length - 1);
    for (var i = 0; i < sizes.length; ++i)
        used += sizes[i];
    var extra = Math.max(0, length - used) / sizes.length;
    var out = [];
    var at = padding;
    for (var k = 0; k < sizes.length; ++k) {
        out.push([at, sizes[k] + extra]);
        at += sizes[k] + extra + spacing;
    }
    return out;
}

// The version panel's children from the natural widths of the two version columns: x of the
// current column, the arrow, the latest column, the spacer and its width, and the badge.
function version_panel(current_width, latest_width) {
    var w1 = Math.ceil(current_width), w2 = Math.ceil(latest_width);
    var spacer = Math.max(0, 267 - w1 - w2);
    return { current: 16, arrow: 28 + w1, latest: 78 + w1, spacer: 90 + w1 + w2, spacer_width: spacer,
             badge: 102 + w1 + w2 + spacer };
}

// The header's close button: at 430 unless the title column (starting at 49) pushes it right.
function close_button_x(title_width) {
    return 71 + Math.ceil(title_width) + Math.max(0, 359 - Math.ceil(title_width));
}
