.pragma library

// Accent rows: key, accent, accent dark, tint light, tint dark, secondary light, secondary dark.
// Keys are compared exactly; anything else, "teal" included, gets the last row.
var rows = [
    ["blue", "#4a6fa5", "#3b5b8a", "#eef3f8", "#23344d", "#9fb3d0", "#7898c5"],
    ["purple", "#6b5b95", "#584b7d", "#f1eef7", "#332a45", "#b0a4c7", "#9f8bcb"],
    ["orange", "#c05621", "#9c431b", "#f8efea", "#44291f", "#d99271", "#d8845c"],
    ["rose", "#9e4a68", "#7e3c54", "#f5edf0", "#3b2932", "#c68a9d", "#c9859b"],
    ["pine", "#4a7c59", "#386144", "#eff5f0", "#25382b", "#8faf98", "#79a989"],
    ["mustard", "#b08d2f", "#a88734", "#f7f3e8", "#3c341f", "#c4ac65", "#c6aa53"],
    ["coffee", "#8d6e63", "#6e554d", "#f4efed", "#342b28", "#b6a096", "#a98c7f"],
    ["slate", "#64748b", "#475569", "#eff2f6", "#293341", "#a3aec0", "#90a2bc"],
    ["bean", "#b0708a", "#8d5a70", "#f5eef1", "#3c2c34", "#c394a7", "#be8ea2"]
];
var teal = ["teal", "#0f766e", "#0b5e55", "#f0faf8", "#193a37", "#7fc4bb", "#4e9a91"];

function row(key) {
    for (var i = 0; i < rows.length; ++i) {
        if (rows[i][0] === key)
            return rows[i];
    }
    return teal;
}

function accent(key) { return row(key)[1]; }
function accent_dark(key) { return row(key)[2]; }
function tint(key, dark) { return row(key)[dark ? 4 : 3]; }
function secondary(key, dark) { return row(key)[dark ? 6 : 5]; }
