.pragma library

// The Help page's themed colours, light first; the accent colours come from the window as they are.
function primary(dark) { return dark ? "#e5edf0" : "#111827"; }
function secondary(dark) { return dark ? "#a0b0b7" : "#6b7280"; }
function surface(dark) { return dark ? "#202d35" : "#ffffff"; }
function border(dark) { return dark ? "#3b4a53" : "#e7e9ed"; }
// #101828 at alpha 10 of 255 in light mode; no shadow at all in dark mode.
function shadow(dark) { return dark ? "#00000000" : "#0a101828"; }
// Note boxes of the scenario cards, hovered download buttons and the relay box in dark mode.
var raised_dark = "#293840";
function relay_box(dark) { return dark ? raised_dark : "#f3f5f6"; }
