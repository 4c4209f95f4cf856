/*
 * Checks that a file dialog which can't load is reported as a sentence for the user. The first two
 * tests run a real QQmlEngine, once with its own import paths and once with a module hidden from
 * it, and ask QtDialogSupport for the problem. The last one feeds hand-made QQmlErrors to the
 * function that words the sentence, so its wording is tested without an engine.
 */
#include "design/QtDialogSupport.h"
#include "support/QmlImportPaths.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(QtDialogSupport, QtsFileDialogLoadsWhereItsModulesAreInstalled)
{
    QQmlEngine engine;
    const auto problem = QtDialogSupport::probeFileDialog(engine);
    EXPECT_FALSE(problem.has_value()) << "the dependencies script installs every module the dialog imports: "
                                      << problem.value_or(QString()).toStdString();
    QtDialogSupport support(&engine);
    // The probe answers with an empty optional when the dialog loads, the object with an empty
    // string.
    EXPECT_TRUE(support.fileDialogProblem().isEmpty());
}

TEST(QtDialogSupport, AMissingModuleIsNamedInsteadOfOpeningTheDialog)
{
    // Declared before the engine, so it is destroyed after it: the import paths made in this
    // directory last as long as the engine that uses them.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QQmlEngine engine;
    // As on a system without Qt.labs.folderlistmodel.
    engine.setImportPathList(
        test::importPathsWithout(engine.importPathList(), scratch.path(), QStringLiteral("Qt")));
    QtDialogSupport support(&engine);
    const QString problem = support.fileDialogProblem();
    // Only the start is compared; the advice that follows is pinned in full by the table of
    // sentences below.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("The file chooser can't be opened: the Qt module "
                                                  "Qt.labs.folderlistmodel is not installed.")))
        << problem.toStdString();
    EXPECT_EQ(support.fileDialogProblem(), problem) << "checked once, answered the same";
}

TEST(QtDialogSupport, TheSentenceNamesEachMissingModuleOnce)
{
    // Only the description is filled in, because the module names are read out of that text.
    const auto error = [](const char *description) {
        QQmlError made;
        made.setDescription(QString::fromUtf8(description));
        return made;
    };
    struct Case {
        QList<QQmlError> errors;
        const char *expected;
    };
    // The second case holds A.b, C and A.b again: the repeat is dropped, first appearance sets the
    // order, and two names turn "module ... is" into "modules ... are". C is found although other
    // words precede it in its description. An error that names no module gets the general
    // sentence.
    const Case cases[] = {
        { { error(R"(module "Qt.labs.folderlistmodel" is not installed)") },
            "The file chooser can't be opened: the Qt module Qt.labs.folderlistmodel is not installed. "
            "Reinstall "
            "Zarvo to bring in what it needs, or drag the file onto the conversation instead." },
        { { error(R"(module "A.b" is not installed)"),
              error(R"(Type X unavailable: module "C" is not installed)"),
              error(R"(module "A.b" is not installed)") },
            "The file chooser can't be opened: the Qt modules A.b, C are not installed. Reinstall Zarvo to "
            "bring in "
            "what it needs, or drag the file onto the conversation instead." },
        { { error("Cannot assign to non-existent property") },
            "The file chooser can't be opened: Qt's file dialog did not load on this system. Drag the file "
            "onto the "
            "conversation instead, or reinstall Zarvo." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtDialogSupport::fileDialogProblemSentence(c.errors).toStdString(), c.expected);
}

} // namespace
} // namespace zarvo
