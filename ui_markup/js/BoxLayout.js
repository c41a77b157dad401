.pragma library

// A box layout with stretch factors along one axis. Each cell is {min, pref, max, stretch}; the
// cells start at their preferred sizes and the spare length (or the shortfall) is shared in
// proportion to the stretch factors, never taking a cell below its minimum or above its maximum.
function clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, v)); }

function sizes(available, cells, spacing) {
    var n = cells.length;
    var result = [];
    var used = spacing * Math.max(0, n - 1);
    for (var i = 0; i < n; ++i) {
        result.push(clamp(cells[i].pref, cells[i].min, cells[i].max));
        used += result[i];
    }
    var spare = available - used;
    for (var round = 0; round <= n && Math.abs(spare) > 1e-6; ++round) {
        var total = 0;
        for (i = 0; i < n; ++i) {
            var room = spare > 0 ? result[i] < cells[i].max : result[i] > cells[i].min;
            if (room && cells[i].stretch > 0)
                total += cells[i].stretch;
        }
        if (total === 0)
            break;
        var moved = 0;
        for (i = 0; i < n; ++i) {
            room = spare > 0 ? result[i] < cells[i].max : result[i] > cells[i].min;
            if (!room || cells[i].stretch <= 0)
                continue;
            var next = clamp(result[i] + spare * cells[i].stretch / total, cells[i].min, cells[i].max);
            moved += next - result[i];
            result[i] = next;
        }
        spare -= moved;
    }
    return result;
}

// Start positions of the cells laid out one after the other from start.
function starts(start, cell_sizes, spacing) {
    var result = [];
    var at = start;
    for (var i = 0; i < cell_sizes.length; ++i) {
        result.push(at);
        at += cell_sizes[i] + spacing;
    }
    return result;
}

function cell(min, pref, max, stretch) {
    return { min: min, pref: pref, max: max, stretch: stretch };
}

function fixed(size) { return cell(size, size, size, 0); }
