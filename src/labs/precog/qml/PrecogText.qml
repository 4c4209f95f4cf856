import QtQuick
import Zarvo.Precog

// A plain, one-line text of the kit (outside text is never read as markup).
Text {
    textFormat: Text.PlainText
    color: Precog.textSecondary
    font: Precog.caption
    elide: Text.ElideRight
    maximumLineCount: 1
}
