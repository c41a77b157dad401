.pragma library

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
