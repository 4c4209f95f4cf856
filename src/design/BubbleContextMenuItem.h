#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

// One entry of a bubble's right-click menu: an action on the message, or a separator line.
struct BubbleContextMenuItem {
    struct Icon {
        enum class Kind { Emoji, System };
        Kind kind = Kind::System;
        QString value; // the emoji text, or the symbol name
        bool operator==(const Icon &) const = default;
        static Icon emoji(QString text) { return Icon { Kind::Emoji, std::move(text) }; }
        static Icon system(QString name) { return Icon { Kind::System, std::move(name) }; }
    };

    QString id; // when two entries share an id, the first is the one that runs
    QString title;
    std::optional<Icon> icon;
    bool isEnabled = true;
    bool isSeparator = false;
    std::function<void()> perform;

    // A separator: the id, nothing else, disabled, doing nothing.
    [[nodiscard]] static BubbleContextMenuItem separator(QString id);

    // The text of the entry in the menu: an emoji icon is written before the title with two
    // spaces between ("👍  Like"); a symbol icon is drawn beside the plain title.
    [[nodiscard]] QString menuTitle() const;
    // The symbol drawn beside the title; empty for emoji icons and for none.
    [[nodiscard]] QString menuSymbol() const;

    // What the view needs of the entry: id, title (as menuTitle), symbol, emoji, label (the plain
    // title), enabled, separator.
    [[nodiscard]] QVariantMap toVariant() const;

    // Runs the first entry with the id when it is enabled; true when an action ran. An unknown
    // id, a separator or a disabled entry does nothing.
    static bool performFirst(const QList<BubbleContextMenuItem> &items, const QString &id);
};

} // namespace zarvo
