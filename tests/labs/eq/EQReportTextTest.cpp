/*
 * Checks how report markdown becomes the rich text the panel shows. The first two tests compare
 * the returned HTML string exactly, inside the shell that wrapped() builds, so a changed style
 * attribute fails them as surely as a changed mark. The last test loads the HTML into a
 * QTextDocument and measures the layout, which shows that Qt really applies the spacing style.
 */
#include "labs/eq/EQReportText.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

QString wrapped(const QString &inner)
{
    return QStringLiteral("<div style=\"line-height: 3px; -qt-line-height-type: line-distance\">"
                          "<span style=\"white-space: pre-wrap\">")
        + inner + QStringLiteral("</span></div>");
}

TEST(EQReportText, InlineMarksRenderAndEverythingElseStaysLiteral)
{
    // Bold, italics and code are converted; headings, lists and links stay as typed. An asterisk
    // with spaces around it and an underscore inside a word open nothing, and an unclosed mark is
    // left alone. HTML in the input is escaped before or beside the marks, so "**<b>nested</b>**"
    // gives one real bold element around visible tags.
    const std::pair<QString, QString> cases[] = {
        { "You **listen** well.", "You <b>listen</b> well." },
        { "__also bold__", "<b>also bold</b>" },
        { "a *gentle* nudge and _this_ one", "a <i>gentle</i> nudge and <i>this</i> one" },
        { "**bold with *italics* inside**", "<b>bold with <i>italics</i> inside</b>" },
        { "use `code *not italic*` here", "use <code>code *not italic*</code> here" },
        { "``a ` b``", "<code>a ` b</code>" },
        { "# Short Read", "# Short Read" },
        { "- a list item", "- a list item" },
        { "2 * 3 * 4", "2 * 3 * 4" },
        { "snake_case_name stays", "snake_case_name stays" },
        { "**unclosed bold", "**unclosed bold" },
        { "[call her](https://example.com)", "[call her](https://example.com)" },
        { "<a href=\"x\">tap</a> & <img src=y>", "&lt;a href=&quot;x&quot;&gt;tap&lt;/a&gt; &amp; &lt;img src=y&gt;" },
        { "**<b>nested</b>**", "<b>&lt;b&gt;nested&lt;/b&gt;</b>" },
        { "`<script>`", "<code>&lt;script&gt;</code>" },
        { "two  spaces", "two  spaces" },
    };
    for (const auto &[markdown, rich] : cases)
        EXPECT_EQ(EQReportText::toRichText(markdown), wrapped(rich)) << markdown.toStdString();
}

TEST(EQReportText, LineBreaksArePreserved)
{
    // Each newline becomes one <br>, so the blank line after the heading gives two in a row.
    EXPECT_EQ(EQReportText::toRichText("# Short Read\n\n**One** line\n- two"),
        wrapped("# Short Read<br><br><b>One</b> line<br>- two"));
}

// Laid out as the panel lays it out, the report is one block of lines set 3 points further
// apart than the same text without the spacing, and the marks still format.
TEST(EQReportText, TheLinesStandThreePointsFurtherApart)
{
    const QString markdown = QStringLiteral("# Short Read\n**One** line\n- two");
    QTextDocument spaced;
    spaced.setHtml(EQReportText::toRichText(markdown));
    // One block matters because the line distance is a block format: breaks made as paragraphs
    // would give several blocks to check.
    ASSERT_EQ(spaced.blockCount(), 1);
    const QTextBlockFormat format = spaced.firstBlock().blockFormat();
    EXPECT_EQ(format.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    EXPECT_DOUBLE_EQ(format.lineHeight(), 3.0);
    EXPECT_EQ(spaced.toPlainText(), QStringLiteral("# Short Read\n**One** line\n- two").replace("**", ""));

    QTextDocument plain;
    plain.setHtml(QStringLiteral("<span style=\"white-space: pre-wrap\"># Short Read<br><b>One</b> line<br>- two</span>"));
    // Three lines at 3 each could add 9; the bound of 6 still holds if one of the lines gets no
    // extra distance.
    EXPECT_GE(spaced.size().height() - plain.size().height(), 6.0) << "three lines, 3 more each";

    QTextCursor cursor(&spaced);
    // charFormat() describes the character before the cursor, so the position is one past the "O"
    // of "One".
    cursor.setPosition(int(spaced.toPlainText().indexOf("One")) + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
} // namespace zarvo
