.pragma library

// The colour of a tint name the automations model hands out.
function color(name, pal, ds) {
    switch (name) {
    case "amber": return pal.amber
    case "green": return pal.green
    case "blue": return ds.blue
    case "whatsapp": return Qt.rgba(37 / 255, 211 / 255, 102 / 255, 1)
    case "accentTeal": return pal.accentTeal
    default: return pal.ink3
    }
}
