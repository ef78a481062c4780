// The editor's real save question answered from the keyboard by its buttons' letters.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "tests/fixtures/qt_test_registry.h"
#include "tolvane/ed_prompts.h"

Q_DECLARE_METATYPE(IEdPrompts::SaveAnswer)

class UiEdPromptsTest : public QObject {
    Q_OBJECT

private slots:
    void TheSaveQuestionAnswersToItsLetters_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<IEdPrompts::SaveAnswer>("answer");
        QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier)
                           << IEdPrompts::SaveAnswer::kSave;
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier)
                           << IEdPrompts::SaveAnswer::kDiscard;
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier)
                               << IEdPrompts::SaveAnswer::kDiscard;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier)
                             << IEdPrompts::SaveAnswer::kCancel;
    }

    void TheSaveQuestionAnswersToItsLetters() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(IEdPrompts::SaveAnswer, answer);
        bool pressed = false;
        QTimer::singleShot(0, this, [&] {
            // However the checks below end, a box still open is closed, so a failed row ends
            // instead of waiting for the test's time-out.
            const auto closeTheBox = qScopeGuard([] {
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->done(-1);
            });
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr);
            QPointer<QWidget> box = QApplication::activeModalWidget();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            pressed = true;
            // A key the box ignores fails the row: the box is then closed with no answer.
            for (int wait = 0; wait < 50 && box && box->isVisible(); ++wait)
                QTest::qWait(100);
        });
        CQtEdPrompts prompts;
        QCOMPARE(prompts.AskSaveChanges(nullptr, "Script1.scp"), answer);
        QVERIFY(pressed);
    }

    // The real box about a deleted file names the document and says what happened; Save
    // (Enter, its default) saves again and Esc does not.
    void TheDeletedFileQuestionSaysSoAndOffersToSave() {
        for (const auto& [key, answer] :
             {std::pair{Qt::Key_Return, true}, {Qt::Key_Escape, false}}) {
            QString text;
            QTimer::singleShot(0, this, [&, key = key] {
                QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                text = box->text();
                QTest::keyClick(box, key);
                if (box->isVisible()) box->done(-1);
            });
            CQtEdPrompts prompts;
            QCOMPARE(prompts.AskSaveDeleted(nullptr, "x.scp"), answer);
            QCOMPARE(text, QStringLiteral("x.scp has been deleted by another program since it was "
                                          "opened or last saved.\n\nSave it again?"));
        }
    }
};

QUARN_QT_TEST(UiEdPromptsTest)
#include "ed_prompts_test.moc"
