import QtQuick
import QtQuick.Shapes
import Zarvo.Design

// The brand mark at the head of the rail: the mascot, a speech bubble with a face, drawn as
// vector shapes. A feature picture adds the feature's medallion to the mascot. `imageName` is the
// picture the selection asks for ("zarvo-plain" or a "-transparent" feature picture); `side` is
// the mark's side in points. Hidden from accessibility.
Item {
    id: mark

    property string imageName: "zarvo-plain"
    property real side: 56

    readonly property var featureSymbols: ({
        "zarvo-feature-scheduled-transparent": "clock",
        "zarvo-feature-birthday-texts-transparent": "birthday.cake",
        "zarvo-feature-dont-ghost-transparent": "arrowshape.turn.up.left.circle",
        "zarvo-feature-drafts-transparent": "pencil",
        "zarvo-feature-eq-transparent": "heart.text.square",
        "zarvo-feature-rorivazir-transparent": "briefcase.fill",
        "zarvo-feature-analytics-transparent": "chart.xyaxis.line"
    })
    readonly property string featureSymbol: featureSymbols[imageName] !== undefined ? featureSymbols[imageName] : ""
    readonly property bool dark: Appearance.dark

    implicitWidth: side
    implicitHeight: side
    Accessible.ignored: true

    Behavior on side {
        enabled: !Appearance.reduceMotion
        NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
    }

    Item {
        id: canvas
        width: 100
        height: 100
        scale: mark.side / 100
        transformOrigin: Item.TopLeft

        // Soft ground shadow.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillColor: mark.dark ? "#40000000" : "#1A1E222B"
                PathSvg { path: "M22 92 a28 4 0 1 0 56 0 a28 4 0 1 0 -56 0 Z" }
            }
        }

        // The bubble body with its tail.
        Shape {
            anchors.fill: parent
            antialiasing: true
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: 2.5
                strokeColor: mark.dark ? "#0B5E55" : "#0A6F65"
                joinStyle: ShapePath.RoundJoin
                fillGradient: LinearGradient {
                    x1: 20; y1: 10; x2: 80; y2: 84
                    GradientStop { position: 0.0; color: "#3FD6BE" }
                    GradientStop { position: 0.55; color: "#14A896" }
                    GradientStop { position: 1.0; color: "#0B8377" }
                }
                PathSvg {
                    path: "M28 12 H72 A18 18 0 0 1 90 30 V58 A18 18 0 0 1 72 76 H44 L26 90 L30 76 H28 A18 18 0 0 1 10 58 V30 A18 18 0 0 1 28 12 Z"
                }
            }
            // Highlight along the top edge.
            ShapePath {
                strokeWidth: 3
                strokeColor: "#66FFFFFF"
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathSvg { path: "M24 22 Q30 17 40 17" }
            }
            // Eyes.
            ShapePath {
                strokeWidth: -1
                fillColor: "#FFFFFF"
                PathSvg { path: "M30 42 a8 9 0 1 0 16 0 a8 9 0 1 0 -16 0 Z M54 42 a8 9 0 1 0 16 0 a8 9 0 1 0 -16 0 Z" }
            }
            ShapePath {
                strokeWidth: -1
                fillColor: "#10242A"
                PathSvg { path: "M36 44 a3.6 4.2 0 1 0 7.2 0 a3.6 4.2 0 1 0 -7.2 0 Z M60 44 a3.6 4.2 0 1 0 7.2 0 a3.6 4.2 0 1 0 -7.2 0 Z" }
            }
            // A content smile.
            ShapePath {
                strokeWidth: 3.2
                strokeColor: "#10242A"
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathSvg { path: "M41 58 Q50 65 59 58" }
            }
        }

        // The feature medallion.
        Rectangle {
            visible: mark.featureSymbol.length > 0
            x: 62
            y: 58
            width: 34
            height: 34
            radius: 17
            color: mark.dark ? "#242832" : "#FFFFFF"
            border.width: 2
            border.color: mark.dark ? "#3A3F4B" : "#DCE2EA"
            antialiasing: true
            DSSymbol {
                anchors.centerIn: parent
                symbol: mark.featureSymbol
                size: 17
                weight: Font.DemiBold
                color: mark.dark ? "#89E5D3" : "#0B8377"
            }
        }
    }
}
