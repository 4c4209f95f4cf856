#include "labs/eq/EQReportText.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QString wrapped(const QString &inner)
{
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + inner + QStringLiteral("</span>");
}

TEST(EQReportText, InlineMarksRenderAndEverythingElseStaysLiteral)
{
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
    EXPECT_EQ(EQReportText::toRichText("# Short Read\n\n**One** line\n- two"),
        wrapped("# Short Read<br><br><b>One</b> line<br>- two"));
}

} // namespace
} // namespace zarvo
