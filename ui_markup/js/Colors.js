.pragma library

// Colours are written #rrggbb or #rrggbbaa here; the markup's colour strings put the alpha first.
function qml(rrggbbaa) {
    if (rrggbbaa.length !== 9)
        return rrggbbaa;
    return "#" + rrggbbaa.substr(7, 2) + rrggbbaa.substr(1, 6);
}

function hex2(channel) {
    var v = Math.round(channel * 255).toString(16);
    return v.length < 2 ? "0" + v : v;
}

// The colour's red, green and blue as six hex digits, without "#" and without its alpha.
function rgb_hex(color) {
    return hex2(color.r) + hex2(color.g) + hex2(color.b);
}

// The address of a one-colour glyph drawn in the given colour.
function glyph(name, color) {
    return "image://glyph/" + name + "/" + rgb_hex(color);
}
