// The report: what it says, and above all what it keeps to itself. Every source is given things that must not come out.

#include "app/account/DriveConnection.h"
#include "app/diagnostics/AccountFacts.h"
#include "app/diagnostics/Diagnostics.h"
#include "app/session/AccountDetails.h"
#include "app/session/AccountSession.h"
#include "core/DefaultsKeys.h"
#include "driveapi/GTLServiceDrive.h"
#include "platform/PlatformServices.h"
#include "tests/platform/fakes/FakeDefaults.h"
#include "tests/platform/fakes/FakeKeyring.h"
#include "tests/platform/fakes/FakeNotifications.h"
#include "tests/platform/fakes/FakeOpener.h"
#include "tests/platform/fakes/FakeStatusItemHost.h"
#include "tests/platform/fakes/FakeWebViews.h"
#include "tests/support/FakeNetwork.h"
#include "tests/support/ManualTimeSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace quenby;
using namespace quenby::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const PersonalWords ann{{u"/home/ann"_s}, {u"ann"_s, u"annsbox"_s, u"Ann Smith"_s}};
const QString token = u"1//0gAbCdEfGh-IjKlMnOpQr_StUv12"_s;

} // namespace

class DiagnosticsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptToItself_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* title, const char* text, const char* shown) {
            QTest::newRow(title) << QString::fromUtf8(text) << QString::fromUtf8(shown);
        };
        row("plain words stay", "The tray (StatusNotifierItem) and/or xdg-desktop-portal 1.16.0 at 12:30:45.",
            "The tray (StatusNotifierItem) and/or xdg-desktop-portal 1.16.0 at 12:30:45.");
        row("versions stay", "Chromium 102.0.5005.177, commit 43c77cb01, GNU/Linux 6.1.0-13-amd64",
            "Chromium 102.0.5005.177, commit 43c77cb01, GNU/Linux 6.1.0-13-amd64");
        row("named token", "refused: access_token=ya29.Secret", "refused: access_token=_snip_");
        row("bearer", "header was Bearer abcdef123456", "header was Bearer _snip_");
        row("bare token", "got 1//0gAbCdEfGh-IjKlMnOpQr_StUv12 instead", "got 1//_snip_ instead");
        row("key", "id 0123456789abcdef0123456789abcdef.", "id _snip_.");
        row("e-mail", "of Ann.Smith+x@mail.example.com, or a%40b.de", "of _e-mail_, or _e-mail_");
        row("page", "see https://drive.example/d/secret?x=1 now", "see _address_ now");
        row("computers", "at 192.168.1.17:8080, [fe80::1:2:3:4], proxy.example.com:3128",
            "at _address_, _address_, _address_");
        row("login", "ann is logged in at annsbox as Ann Smith, planning",
            "_name_ is logged in at _name_ as _name_, planning");
        row("home", "No such file: /home/ann/My Files/a b.txt, so nothing is shown.",
            "No such file: _path_, so nothing is shown.");
        row("quoted", "could not open \"/srv/My Secret/plan.odt\": denied", "could not open \"_path_\": denied");
        row("bare path", "cannot load /usr/lib/x/quenby-media.so: (libx264.so.164: cannot open)",
            "cannot load _path_: (libx264.so.164: cannot open)");
        row("name with spaces", "lost /media/usb/My Secret Movie.mp4 and went on", "lost _path_ and went on");
        row("another's home", "in /home/annabel/x", "in _path_");
        row("bus", "unix:path=/run/user/1000/bus", "unix:path=_path_");
        row("lines", "one\n  Signed in: yes", "one Signed in: yes");
    }
    void keptToItself() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(anonymousText(text, ann), shown);
        QCOMPARE(diagnosticsText({{u"Title"_s, {{u"What"_s, text}}}}, ann), u"Title\n  What: %1\n"_s.arg(shown));
    }

    void novelsAreShortened() {
        const auto report = [](const QString& how) { return diagnosticsText({{u"Title"_s, {{u"What"_s, how}}}}, ann); };
        QVERIFY(report(u"word "_s.repeated(100'000)).size() < 500);
        // Half of the token would look like no token.
        const QString path = u"/srv/"_s + QString(3980, u'x') + u' ';
        QCOMPARE(report(path + token), u"Title\n  What: _path_\n"_s);
    }

    void expiry() {
        const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        const auto text = [&now](bool hasToken, std::optional<qint64> seconds) {
            CredentialFacts facts;
            facts.hasAccessToken = hasToken;
            if (seconds)
                facts.expirationDate = now.addSecs(*seconds);
            return expiryText(facts, now);
        };
        QCOMPARE(text(false, 60), u"none yet"_s);
        QCOMPARE(text(true, std::nullopt), u"there, its end is not known"_s);
        QCOMPARE(text(true, 2520), u"expires in 42 minutes"_s);
        QCOMPARE(text(true, -60), u"expired 1 minute ago"_s);
    }

    void clocks() {
        ManualTimeSource time;
        const auto heard = [&time](qint64 ahead) {
            return ServerMoment{time.now().addSecs(-ahead), time.now(), time.elapsed()};
        };
        const ServerMoment right = heard(1);
        const ServerMoment fast = heard(61);
        const ServerMoment slow = heard(-3600);
        time.advance(5min);
        QCOMPARE(clockDifferenceText(right, time), u"within 2 seconds of the server's, heard 5 minutes ago"_s);
        QCOMPARE(clockDifferenceText(fast, time), u"61 seconds ahead of the server's, heard 5 minutes ago"_s);
        QCOMPARE(clockDifferenceText(slow, time), u"3600 seconds behind the server's, heard 5 minutes ago"_s);
        time.jumpWallClock(1h);
        QVERIFY(clockDifferenceText(right, time).contains(u"it was set since"_s));
    }

    void reportOfAnAccount() {
        const QByteArray environment[][2] = {{"XDG_CURRENT_DESKTOP", "ann.smith@example.com"},
                                             {"https_proxy", "http://ann:geheim@proxy.example:3128"},
                                             {"ALL_PROXY", "geheim://x"},
                                             {"NO_PROXY", "geheim.example"}};
        for (const char* name : {"HTTPS_PROXY", "http_proxy", "all_proxy", "no_proxy"})
            qunsetenv(name);
        for (const auto& [name, value] : environment)
            qputenv(name, value);
        prepare();
        notifications_->setUnavailableBecause(
            u"No %1 in /srv/geheim for %2."_s.arg(token, qEnvironmentVariable("HOME")));
        defaults_->setValueForKey(defaultsKey::proxy, u"http://ann:geheim@proxy"_s);
        QVERIFY(signIn());
        QVERIFY(learnDetails());

        const QString text = report();
        for (const auto& [name, value] : environment)
            qunsetenv(name);
        for (const QString& planted :
             {u"geheim"_s, u"0gAbCd"_s, u"example"_s, u"Smith"_s, u"ann."_s, QDir::homePath(), u"@"_s})
            QVERIFY2(!text.contains(planted, Qt::CaseInsensitive), qPrintable(planted + u'\n' + text));
        for (const char* line :
             {"Quenby: 9.8.7 (abc)", "Desktop: _e-mail_", "Place: strip", "Settings: works",
              "Notifications: No 1//_snip_ in _path_", "Global shortcuts: there is none in this",
              "Drive: the provider's", "Signed in: yes", "Can be renewed: yes", "Access: none yet", "Total: 1000 bytes",
              "Used: 30% (300 bytes)", "Gmail: 5% (50 bytes)", "61 seconds ahead of the server's",
              "Proxy setting: as the system", "https_proxy is http, ALL_PROXY is of an unknown kind, NO_PROXY is set",
              "Service: there is no session bus"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + u'\n' + text));
    }

    void reportWithoutAnything() {
        prepare();
        hosts_->change(StatusItemPlace::tray);
        platform_.statusItemHosts.reset();
        platform_.notifications.reset();
        const QString text = report();
        for (const char* line : {"Place: none yet", "Notifications: there is none", "Signed in: no",
                                 "Storage: not known", "not compared yet"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + u'\n' + text));
        QVERIFY(!text.contains(u"Access:"_s));
    }

    void nobodyHearsAfterwards() {
        prepare();
        const CompletionTicket ticket = diagnostics_->collect(this, [](const QString&) { QFAIL("cancelled"); });
        CompletionTicket(ticket).cancel();
        diagnostics_->collect(this, [](const QString&) { QFAIL("ended"); });
        diagnostics_.reset();
        settle();
    }

private:
    void prepare() {
        diagnostics_.reset();
        details_.reset();
        session_.reset();
        drive_ = std::make_unique<DriveConnection>(Endpoints::provider(), ClientIdentity{u"test"_s, u"geheim"_s}, time_,
                                                   nullptr);
        platform_ = {};
        platform_.defaults = std::make_unique<FakeDefaults>();
        defaults_ = platform_.defaults.get();
        auto notifications = std::make_unique<FakeNotifications>();
        notifications_ = notifications.get();
        platform_.notifications = std::move(notifications);
        auto hosts = std::make_unique<FakeStatusItemHosts>();
        hosts->change(StatusItemPlace::strip);
        hosts_ = hosts.get();
        platform_.statusItemHosts = std::move(hosts);
        session_ = std::make_unique<AccountSession>(
            AccountSession::Surroundings{*drive_, keyring_, *defaults_, webViews_, opener_, nullptr});
        network_ = std::make_unique<FakeNetwork>();
        const auto fetchers = GTMHTTPFetcherService::create(time_);
        fetchers->setConnectionClass(network_->factory());
        details_ =
            std::make_unique<AccountDetails>(std::make_shared<GTLServiceDrive>(Endpoints::provider(), fetchers), time_);
        diagnostics_ = std::make_unique<Diagnostics>(Diagnostics::Sources{
            platform_, *drive_, *session_, *details_, u"9.8.7 (abc)"_s, QDBusConnection(u"none"_s)});
    }

    bool signIn() {
        const QString item = drive_->endpoints().keychainItemName;
        keyring_.setItem({item, u"OAuth"_s}, "refresh_token=" + token.toUtf8().toPercentEncoding() +
                                                 "&serviceProvider=Google&email=ann.smith%40example.com");
        defaults_->setValueForKey(KeychainPersistence::prefsKeyForName(item), true);
        QTest::ignoreMessage(QtInfoMsg, "Successfull login");
        bool isChecked = false;
        session_->loginCheck(this, [&](const MaybeError&) { isChecked = true; });
        return QTest::qWaitFor([&] { return isChecked; }) && session_->isSignedIn();
    }

    // From a server whose clock is 61 seconds behind.
    bool learnDetails() {
        QSignalSpy changed(details_.get(), &AccountDetails::changed);
        details_->GetDetailOfUserDrive();
        if (!QTest::qWaitFor([this] { return !network_->exchanges.empty() && network_->last().isStarted; }))
            return false;
        const QJsonValue id = QJsonDocument::fromJson(network_->last().request.body)["id"_L1];
        const auto use = [](const char* name, const char* bytes) {
            return QJsonObject{{u"serviceName"_s, QString::fromLatin1(name)},
                               {u"bytesUsed"_s, QString::fromLatin1(bytes)}};
        };
        const QJsonObject about{{u"rootFolderId"_s, u"geheim"_s},
                                {u"quotaBytesTotal"_s, u"1000"_s},
                                {u"quotaBytesByService"_s, QJsonArray{use("DRIVE", "250"), use("GMAIL", "50")}},
                                {u"user"_s, QJsonObject{{u"displayName"_s, u"Ann Smith"_s},
                                                        {u"emailAddress"_s, u"ann.smith@example.com"_s}}}};
        HeaderFields headers;
        headers.set("Content-Type", "application/json");
        headers.set("Date",
                    QLocale::c().toString(time_->now().addSecs(-61), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toLatin1());
        network_->last().answer(200, QJsonDocument(QJsonObject{{u"id"_s, id}, {u"result"_s, about}}).toJson(), headers);
        return QTest::qWaitFor([&] { return changed.size() == 1; });
    }

    QString report() {
        QString text;
        diagnostics_->collect(this, [&text](const QString& collected) { text = collected; });
        const bool isThere = QTest::qWaitFor([&text] { return !text.isEmpty(); });
        return isThere ? text : u"nothing came"_s;
    }

    std::shared_ptr<ManualTimeSource> time_ = std::make_shared<ManualTimeSource>();
    FakeKeyring keyring_;
    FakeWebViews webViews_;
    FakeOpener opener_;
    std::unique_ptr<FakeNetwork> network_;
    std::unique_ptr<DriveConnection> drive_;
    PlatformServices platform_;
    Defaults* defaults_ = nullptr; // these belong to the platform
    FakeNotifications* notifications_ = nullptr;
    FakeStatusItemHosts* hosts_ = nullptr;
    std::unique_ptr<AccountSession> session_;
    std::unique_ptr<AccountDetails> details_;
    std::unique_ptr<Diagnostics> diagnostics_;
};

QTEST_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
