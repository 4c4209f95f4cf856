import QtQuick
import Zarvo.Design
import Zarvo.Onboarding

// The first-run window on a first run, with Messages and WhatsApp chosen, with the recap tool
// alone, and for a returning recap-only user, over a stand-in with the texts the window shows.
GalleryPage {
    id: page
    contentWidth: 560
    spacing: 0

    states: [
        State { name: "first-run" },
        State {
            name: "whatsapp-and-terms"
            PropertyChanges { target: stand; whatsapp: true; termsAccepted: true; productAnalytics: true
                footnote: stand.allFootnote + " WhatsApp pairing opens right after this." }
        },
        State {
            name: "recap-only"
            PropertyChanges { target: stand; chosen: ["chatterfold"]; presetActive: true; whatsappRowShown: false
                primaryButtonTitle: "Start Chatterfold"; termsAccepted: true
                footnote: "Nothing is read up front — each tool asks for access to your Messages history the first time you use it." }
        },
        State {
            name: "returning"
            PropertyChanges { target: stand; headerTitle: "Continue setup"; primaryButtonTitle: "Continue Setup"; termsAccepted: true }
        }
    ]

    QtObject {
        id: stand
        readonly property string allFootnote: "Nothing is read up front — each tool asks for access to your Messages history the first time you use it. Contacts stays optional; it only improves names and birthdays."
        property string headerTitle: "Welcome"
        property string termsSentence: "I have read and agree to the [Terms of Service](https://example.test/terms.html) and [Privacy Policy](https://example.test/privacy.html)"
        property string termsSentenceStyled: "I have read and agree to the <a href=\"https://example.test/terms.html\">Terms of Service</a> and <a href=\"https://example.test/privacy.html\">Privacy Policy</a>"
        property var chosen: ["chatterfold", "messages", "birthdays", "keepTabs", "dontGhost", "eq", "textingAnalytics", "workPersonal"]
        readonly property var catalogue: [
            { id: "chatterfold", title: "Chatterfold", symbol: "sparkles", caption: "A shareable story from your texting year." },
            { id: "messages", title: "Messages", symbol: "bubble.left.and.bubble.right", caption: "iMessage and WhatsApp in one inbox." },
            { id: "birthdays", title: "Birthday Texts", symbol: "birthday.cake", caption: "Never miss a birthday text." },
            { id: "keepTabs", title: "Didov", symbol: "atom", caption: "Keep the people you care about in orbit." },
            { id: "dontGhost", title: "Don't Ghost", symbol: "arrowshape.turn.up.left.circle", caption: "Catch threads you forgot to answer." },
            { id: "eq", title: "EQ", symbol: "heart.text.square", caption: "A second read on tone before you reply." },
            { id: "textingAnalytics", title: "Texting Analytics", symbol: "chart.xyaxis.line", caption: "Charts on how you actually text." },
            { id: "workPersonal", title: "Rorivazir", symbol: "briefcase.fill", caption: "Keep work and personal separate." }
        ]
        readonly property var tools: catalogue.map(t => Object.assign({ chosen: chosen.indexOf(t.id) >= 0 }, t))
        property bool presetActive: false
        property bool whatsappRowShown: true
        property bool whatsapp: false
        property bool productAnalytics: false
        property bool termsAccepted: false
        property string footnote: allFootnote
        property string primaryButtonTitle: "Get Started"
        readonly property bool canCommit: termsAccepted && chosen.length > 0
        function toggleTool(id) { }
        function choosePreset() { }
        function commit() { }
        function appear() { }
    }

    OnboardingView {
        width: 560
        height: implicitHeight
        model: stand
    }
}
