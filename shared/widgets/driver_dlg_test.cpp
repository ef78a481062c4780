/*
 * Qt tests of CDriverDlg in both looks: sorting and first selection, the ids, texts and tooltip
 * each look sets, choosing by OK and by double-click, and each way it ends rejected.
 */
#include "shared/widgets/driver_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/fixtures/qt_test_registry.h"

class DriverDlgTest : public QObject {
    Q_OBJECT
private slots:
    void ListsTheDriversSortedWithTheFirstSelected() {
        // Case-blind sorting puts "postgreSQL ANSI" between "FreeTDS" and "SQLite3"; a
        // case-sensitive one would put it last, as 'p' sorts after 'S'.
        CDriverDlg dialog(nullptr, {"SQLite3", "postgreSQL ANSI", "FreeTDS"});
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Select ODBC Driver"));
        QVERIFY(dialog.findChild<QLabel*>()->text() == "&Available ODBC drivers");
        auto* list = dialog.findChild<QListWidget*>("1002");
        QVERIFY(list != nullptr);
        QCOMPARE(list->toolTip(), QString("Select the ODBC driver you wish to use"));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, QStringList({"FreeTDS", "postgreSQL ANSI", "SQLite3"}));
        QCOMPARE(list->currentRow(), 0);
        fixtures::SaveScreenshot(dialog, "driver_dlg");

        // The button named "1" is OK and "2" is Cancel; OK takes the preselected first row.
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Driver(), QString("FreeTDS"));
    }

    void TheWizardsLookNamesItsOwnTextAndList() {
        // Only the ids and texts of the wizard's look are checked here; its tooltip text is empty.
        CDriverDlg dialog(nullptr, {"SQLite3"}, kWizardDriverDialog);
        dialog.show();
        QCOMPARE(dialog.objectName(), QString("147"));
        QCOMPARE(dialog.windowTitle(), QString("Kestrel"));
        QVERIFY(dialog.findChild<QLabel*>()->text().startsWith("Kestrel was unable to determine"));
        QVERIFY(dialog.findChild<QListWidget*>("1003") != nullptr);
        fixtures::SaveScreenshot(dialog, "kestrel_driver_dlg");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(dialog.Driver(), QString("SQLite3"));
    }

    void DoubleClickChoosesTheDriver() {
        CDriverDlg dialog(nullptr, {"SQLite3", "PostgreSQL"});
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>("1002");
        // Once sorted, "PostgreSQL" is row 0, so row 1 is "SQLite3".
        QListWidgetItem* sqlite = list->item(1);
        const QRect place = list->visualItemRect(sqlite);
        // An item view takes a double-click only on the item its press landed on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Driver(), QString("SQLite3"));
    }

    void OkWithNothingSelectedIsCancel() {
        // An empty list leaves nothing selected, so OK rejects and Driver() stays empty.
        CDriverDlg empty(nullptr, {});
        empty.show();
        QTest::mouseClick(empty.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(empty.result(), int(QDialog::Rejected));
        QCOMPARE(empty.Driver(), QString());

        CDriverDlg cleared(nullptr, {"SQLite3"});
        cleared.show();
        // Clearing the preselection gives the same case with a driver listed.
        cleared.findChild<QListWidget*>("1002")->clearSelection();
        QTest::mouseClick(cleared.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(cleared.result(), int(QDialog::Rejected));

        CDriverDlg cancelled(nullptr, {"SQLite3"});
        cancelled.show();
        // Cancel also leaves Driver() empty, as only OK sets it.
        QTest::mouseClick(cancelled.findChild<QPushButton*>("2"), Qt::LeftButton);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QCOMPARE(cancelled.Driver(), QString());
    }
};

QUARN_QT_TEST(DriverDlgTest)
#include "driver_dlg_test.moc"
