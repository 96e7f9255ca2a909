/*
 * Checks findNamedChild against a widget tree that changes between lookups. Each test builds its
 * own root and compares the returned pointer with the child it created, so an answer remembered
 * from an earlier lookup shows up as soon as the tree no longer agrees with it. The order of the
 * steps matters: most lookups are repeated after a child was added, deleted or renamed.
 */
#include "ui/namedchild.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using kv::ui::findNamedChild;
using namespace Qt::StringLiterals;

class TestNamedChild : public QObject {
    Q_OBJECT

private slots:
    void findsWhatFindChildFinds();
    void followsChildrenThatGoOrAreRenamed();
    void forgetsARootThatIsGone();
};

void TestNamedChild::findsWhatFindChildFinds()
{
    QWidget root;
    auto *inner = new QWidget(&root);
    auto *label = new QLabel(inner);
    label->setObjectName(u"Panel"_s);
    auto *button = new QPushButton(&root);
    button->setObjectName(u"Panel"_s);

    // Same name, two types: each lookup gets its own, whichever was remembered last.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(findNamedChild<QLabel *>(&root, u"Panel"_s), label);
        QCOMPARE(findNamedChild<QPushButton *>(&root, u"Panel"_s), button);
    }
    // Label and button are both widgets with this name, so either would fit the type. The expected
    // one is therefore taken from findChild itself.
    QCOMPARE(findNamedChild<QWidget *>(&root, u"Panel"_s), root.findChild<QWidget *>(u"Panel"_s));
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Missing"_s), nullptr);
    QCOMPARE(findNamedChild<QLabel *>(nullptr, u"Panel"_s), nullptr);

    // A name not found before is searched again once it exists.
    auto *late = new QLabel(inner);
    late->setObjectName(u"Missing"_s);
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Missing"_s), late);
}

void TestNamedChild::followsChildrenThatGoOrAreRenamed()
{
    QWidget root;
    auto *first = new QLabel(&root);
    first->setObjectName(u"Header"_s);
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Header"_s), first);

    // Deleting the child takes it out of the living root, so a pointer kept from the lookup above
    // would now dangle.
    delete first;
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Header"_s), nullptr);
    auto *second = new QLabel(&root);
    second->setObjectName(u"Header"_s);
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Header"_s), second);

    // A rename leaves the object alive under the same parent. A remembered find has to be checked
    // by name too, not just for being alive.
    second->setObjectName(u"Footer"_s);
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Header"_s), nullptr);
    QCOMPARE(findNamedChild<QLabel *>(&root, u"Footer"_s), second);
}

void TestNamedChild::forgetsARootThatIsGone()
{
    // A new root may well take the old one's address: it must not get the old one's children.
    for (int round = 0; round < 3; ++round) {
        // The root dies at the end of each round and takes its label with it, so the next round
        // can meet the same address with a new label.
        auto root = std::make_unique<QWidget>();
        auto *label = new QLabel(root.get());
        label->setObjectName(u"Panel"_s);
        QCOMPARE(findNamedChild<QLabel *>(root.get(), u"Panel"_s), label);
    }
}

QTEST_MAIN(TestNamedChild)
#include "tst_namedchild.moc"
