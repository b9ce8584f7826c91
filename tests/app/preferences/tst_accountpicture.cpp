// The user's picture over real sockets: when it is fetched, and what of the network is not believed. And how the
// account's use of its quota is read.
#include "app/account/AccountUsage.h"
#include "app/account/DriveConnection.h"
#include "app/preferences/AccountPicture.h"
#include "app/session/AccountDetails.h"
#include "driveapi/GTLDriveAbout.h"
#include "driveapi/GTLServiceDrive.h"
#include "http/GTMHTTPFetcherService.h"
#include "tests/support/ScriptedServer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace quenby;
using namespace quenby::testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray png(const QColor& colour) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    image.save(&buffer, "png");
    return buffer.data();
}

// A Drive that tells about its user what the test says.
struct Desk {
    ScriptedServer server;
    QJsonObject about{{u"rootFolderId"_s, u"root"_s}};
    QHash<QByteArray, QByteArray> pictures{{"/red", png(Qt::red)}, {"/blue", png(Qt::blue)}, {"/page", "<html>"}};
    DriveConnection drive{Endpoints::localDrive(server.url(QString())), ClientIdentity::ofTheProgram(),
                          makeSystemTimeSource(), nullptr};
    AccountDetails details{drive.driveService(), drive.timeSource()};
    AccountPicture picture{drive, details};
    QSignalSpy changed{&picture, &AccountPicture::changed};
    QList<QByteArray> fetched; // targets

    Desk() {
        server.setHandler([this](const ReceivedRequest& request) {
            if (request.method == "POST") {
                const QJsonValue id = QJsonDocument::fromJson(request.body)["id"_L1];
                return Answer::with(200, QJsonDocument(QJsonObject{{u"id"_s, id}, {u"result"_s, about}}).toJson(),
                                    {{"Content-Type", "application/json"}});
            }
            fetched.append(request.target);
            const QByteArray bytes = pictures.value(request.target);
            return Answer::with(bytes.isEmpty() ? 404 : 200, bytes);
        });
    }

    void setAddress(const QString& address) {
        about.insert(u"user"_s, QJsonObject{{u"picture"_s, QJsonObject{{u"url"_s, address}}}});
    }
    QString address(const char* path) const { return server.url(QLatin1String(path)).toString(); }
    bool learn() {
        QSignalSpy learned(&details, &AccountDetails::changed);
        details.GetDetailOfUserDrive();
        return learned.wait();
    }
    // Whether nothing is on its way any more.
    bool isQuiet() const { return drive.pictureFetcherService()->numberOfFetchers() == 0; }
    bool shows(const QColor& colour) const {
        const QImage image = picture.picture();
        return image.size() == QSize(150, 150) && image.pixelColor(75, 75) == colour;
    }
};

} // namespace

class AccountPictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comesWhenSomebodyLooks() {
        Desk desk;
        desk.setAddress(desk.address("/red"));
        QVERIFY(desk.learn());
        QVERIFY(desk.isQuiet() && desk.fetched.isEmpty());
        desk.picture.fetch();
        desk.picture.fetch();
        QTRY_VERIFY(desk.shows(Qt::red));
        QCOMPARE(desk.changed.size(), 1);
        desk.picture.fetch();
        QVERIFY(desk.learn()); // the same address
        QCOMPARE(desk.fetched.size(), 1);
        desk.setAddress(desk.address("/blue"));
        QVERIFY(desk.learn());
        QTRY_VERIFY(desk.shows(Qt::blue));
        // Signed out, and in again: nothing before somebody looks.
        desk.details.clear();
        QVERIFY(desk.picture.picture().isNull());
        desk.picture.clear();
        QVERIFY(desk.learn());
        QVERIFY(desk.isQuiet() && desk.picture.picture().isNull());
        desk.picture.fetch();
        QTRY_VERIFY(desk.shows(Qt::blue));
        QCOMPARE(desk.fetched, (QList<QByteArray>{"/red", "/blue", "/blue"}));
    }

    void clearedWhileItComes() {
        Desk desk;
        desk.setAddress(desk.address("/red"));
        QVERIFY(desk.learn());
        desk.picture.fetch();
        desk.picture.clear();
        desk.setAddress(desk.address("/blue"));
        QVERIFY(desk.learn());
        desk.picture.fetch();
        QTRY_VERIFY(desk.shows(Qt::blue));
        QCOMPARE(desk.changed.size(), 1);
    }

    void whatFailedIsTriedAgain() {
        Desk desk;
        desk.setAddress(desk.address("/none"));
        QVERIFY(desk.learn());
        desk.picture.fetch();
        QTRY_VERIFY(desk.fetched.size() == 1 && desk.isQuiet());
        desk.pictures.insert("/none", png(Qt::green));
        QTRY_VERIFY((desk.picture.fetch(), desk.shows(Qt::green)));
    }

    void strangersAreNotBelieved_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no https") << u"http://example.com/face.png"_s;
        QTest::newRow("a file") << u"file:///etc/passwd"_s;
        QTest::newRow("a password") << u"https://user:word@example.com/face.png"_s;
        QTest::newRow("nothing") << QString();
        QTest::newRow("no picture") << u"/page"_s; // of the Drive
    }
    void strangersAreNotBelieved() {
        QFETCH(QString, address);
        Desk desk;
        const bool isAsked = address.startsWith('/'_L1);
        desk.setAddress(isAsked ? desk.address(address.toLatin1()) : address);
        QVERIFY(desk.learn());
        desk.picture.fetch();
        QVERIFY(isAsked || desk.isQuiet());
        QTRY_VERIFY(desk.isQuiet());
        QCOMPARE(desk.fetched.size(), isAsked ? 1 : 0);
        QVERIFY(desk.picture.picture().isNull() && desk.changed.isEmpty());
    }

    void usageByService() {
        Desk desk;
        const auto service = [](const QString& name, const QString& bytes) {
            return QJsonObject{{u"serviceName"_s, name}, {u"bytesUsed"_s, bytes}};
        };
        desk.about.insert(u"quotaBytesTotal"_s, u"1000"_s);
        desk.about.insert(u"quotaBytesByService"_s,
                          QJsonArray{service(u"DRIVE"_s, u"100"_s), service(u"GMAIL"_s, u"20"_s),
                                     service(u"PHOTOS"_s, u"0"_s), service(u"PHONE_BACKUP"_s, u"3"_s)});
        QVERIFY(desk.learn());
        QCOMPARE(accountUsage(*desk.details.DriveInfoAPI()),
                 (AccountUsage{1000, 123, {{u"Drive"_s, 100}, {u"Gmail"_s, 20}, {u"Phone Backup"_s, 3}}}));
        desk.about.insert(u"quotaType"_s, u"UNLIMITED"_s);
        desk.about.remove(u"quotaBytesByService"_s);
        QVERIFY(desk.learn());
        QCOMPARE(accountUsage(*desk.details.DriveInfoAPI()), AccountUsage());
    }
};

QTEST_GUILESS_MAIN(AccountPictureTest)
#include "tst_accountpicture.moc"
