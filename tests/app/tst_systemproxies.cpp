// The proxies as the system has them: the environment's lists, a desktop that takes its time, and the setting.
#include "app/account/EnvironmentProxies.h"
#include "app/account/ProxySetting.h"
#include "core/DefaultsKeys.h"
#include "tests/platform/fakes/FakeDefaults.h"
#include "tests/support/ManualTimeSource.h"

#include <QNetworkProxy>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace quenby;
using namespace quenby::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int patience = 20'000; // ms
constexpr const char* proxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                          "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

QStringList texts(const ProxyChoice& choice) {
    QStringList all;
    for (const QUrl& proxy : choice.proxies)
        all.append(proxy.toString());
    return all;
}

// A desktop that answers when it is allowed to: with the host that it was asked for.
struct SlowDesktop {
    QSemaphore mayAnswer;
    std::atomic<int> asked = 0;
    std::mutex mutex;
    QList<QUrl> urls;

    ProxyChoice answer(const QUrl& url) {
        {
            const std::lock_guard lock(mutex);
            urls.append(url);
        }
        ++asked;
        mayAnswer.acquire();
        return ProxyChoice{{QUrl(u"http://for-%1:1"_s.arg(url.host()))}};
    }
    QUrl firstAsked() {
        const std::lock_guard lock(mutex);
        return urls.first();
    }
};

// Who asks, and what came.
struct Asker : QObject {
    QStringList answers;

    CompletionTicket ask(ProxySource& source, const QString& url) {
        return source.findProxies(QUrl(url), this, [this](const ProxyChoice& choice) {
            answers.append(choice.proxies.isEmpty() ? u"none"_s : texts(choice).join(u' '));
        });
    }
};

} // namespace

class SystemProxiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        for (const char* const name : proxyVariables)
            qunsetenv(name);
    }

    void environment_data() {
        QTest::addColumn<QString>("setting"); // NAME=VALUE
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy"); // empty: not the environment's business
        const auto row = [](const QString& setting, const QString& url, const QString& proxy) {
            QTest::newRow(qPrintable(setting + u" for "_s + url)) << setting << url << proxy;
        };
        row(u"https_proxy=http://p:3128"_s, u"https://drive.example/"_s, u"http://p:3128"_s);
        row(u"HTTPS_PROXY=p:3128"_s, u"https://drive.example/"_s, u"http://p:3128"_s);
        row(u"https_proxy=p"_s, u"http://drive.example/"_s, {});
        row(u"http_proxy=https://u:w@p:443"_s, u"http://drive.example/"_s, u"https://u:w@p:443"_s);
        row(u"HTTP_PROXY=p"_s, u"http://drive.example/"_s, {});
        row(u"ALL_PROXY=socks5://p:1080"_s, u"https://drive.example/"_s, u"socks5h://p:1080"_s);
        row(u"https_proxy=pac+http://p/script"_s, u"https://drive.example/"_s, {});
        row(u"https_proxy=http://u:w@"_s, u"https://drive.example/"_s, {});
    }
    void environment() {
        QFETCH(QString, setting);
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        const QByteArray name = setting.section(u'=', 0, 0).toLatin1();
        qputenv(name, setting.section(u'=', 1).toLatin1());
        const auto found = environmentProxies(QUrl(url));
        QCOMPARE(found ? texts(*found).join(u' ') : QString(), proxy);
        QCOMPARE(found.has_value(), !proxy.isEmpty());
        // Excepted hosts are so for the desktop's proxies as well.
        qputenv("no_proxy", "other, drive.example");
        const auto excepted = environmentProxies(QUrl(url));
        QVERIFY(excepted && excepted->proxies.isEmpty());
        qunsetenv(name);
    }

    void exceptions_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("excepted");
        const auto row = [](const QString& list, const QString& url, bool excepted) {
            QTest::newRow(qPrintable(list + u" for "_s + url)) << list << url << excepted;
        };
        row(u"*"_s, u"https://a.example/"_s, true);
        row(u"x, example y"_s, u"https://A.Example/"_s, true);
        for (const auto& list : {u".a.example"_s, u"*.a.example"_s, u"a.example"_s}) {
            row(list, u"https://b.a.example/"_s, true);
            row(list, u"https://ba.example/"_s, false);
        }
        row(u"a.example:443"_s, u"https://a.example/"_s, true);
        row(u"a.example:443"_s, u"http://a.example/"_s, false);
        row(u"10.0.0.0/8"_s, u"http://10.1.2.3/"_s, true);
        row(u"10.0.0.0/8"_s, u"http://11.1.2.3/"_s, false);
        row(u"10.0.0.0/8, /, ."_s, u"http://ten.example/"_s, false);
        row(u"fd00::1"_s, u"http://[fd00::1]/"_s, true);
        row(u"fd00::/8"_s, u"http://[fd00::1]/"_s, true);
        row(u"[fd00::1]:80"_s, u"http://[fd00::1]/"_s, true);
    }
    void exceptions() {
        QFETCH(QString, list);
        QFETCH(QString, url);
        QTEST(isExceptedFromProxies(QUrl(url), list), "excepted");
    }

    void theComputerItselfNeedsNoProxy() {
        qputenv("all_proxy", "http://p:1");
        SystemProxies source(makeSystemTimeSource(), [](const QUrl&) { return ProxyChoice{{QUrl(u"http://d:1"_s)}}; });
        Asker asker;
        const QStringList hosts{u"localhost"_s, u"a.localhost"_s, u"127.3.2.1"_s, u"[::1]"_s, u"[::ffff:127.0.0.1]"_s};
        for (const QString& host : hosts)
            asker.ask(source, u"http://"_s + host + u":8080/"_s);
        asker.ask(source, u"http://localhost.example/"_s);
        QTRY_COMPARE(asker.answers.size(), hosts.size() + 1);
        QCOMPARE(asker.answers.count(u"none"_s), hosts.size());
        QCOMPARE(asker.answers.last(), u"http://p:1"_s);
    }

    void nobodyWaitsForTheDesktop() {
        const auto slow = std::make_shared<SlowDesktop>(); // the threads may outlive the test
        SlowDesktop& desktop = *slow;
        const auto time = std::make_shared<ManualTimeSource>();
        SystemProxies source(time, [slow](const QUrl& url) { return slow->answer(url); });
        Asker asker;
        Asker gone;
        asker.ask(source, u"https://user:word@a.example/secret?token=1"_s);
        asker.ask(source, u"https://a.example/other"_s);
        const CompletionTicket cancelled = gone.ask(source, u"https://a.example/"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.asked, 1, patience); // once for all of them, on another thread
        QCOMPARE(desktop.firstAsked(), QUrl(u"https://a.example/"_s));
        QVERIFY(asker.answers.isEmpty());
        QVERIFY(cancelled.cancel());
        desktop.mayAnswer.release();
        QTRY_COMPARE_WITH_TIMEOUT(asker.answers.size(), 2, patience);
        QCOMPARE(asker.answers.first(), u"http://for-a.example:1"_s);

        // Kept for a while, for this host.
        time->advance(std::chrono::seconds(29));
        asker.ask(source, u"https://a.example/"_s);
        QTRY_COMPARE_WITH_TIMEOUT(asker.answers.size(), 3, patience);
        QCOMPARE(desktop.asked, 1);
        time->advance(std::chrono::seconds(1));
        asker.ask(source, u"https://a.example/"_s);
        asker.ask(source, u"http://a.example/"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.asked, 3, patience);
        QVERIFY(gone.answers.isEmpty());

        // Nor for one that never answers.
        source.setNone(true);
        QTRY_COMPARE_WITH_TIMEOUT(asker.answers.size(), 5, patience);
        QCOMPARE(asker.answers.last(), u"none"_s);
        desktop.mayAnswer.release(2);
        source.setNone(false);
        asker.ask(source, u"https://b.example/"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.asked, 4, patience);
        desktop.mayAnswer.release();
        QTRY_COMPARE_WITH_TIMEOUT(asker.answers.size(), 6, patience);
        QCOMPARE(asker.answers.last(), u"http://for-b.example:1"_s);
    }

    void theSetting() {
        qputenv("https_proxy", "http://p:1");
        FakeDefaults defaults;
        defaults.setValueForKey(defaultsKey::proxy, u"none"_s);
        const ProxySetting setting(defaults, makeSystemTimeSource());
        const auto source = setting.source();
        Asker asker;
        const auto answer = [&] {
            asker.answers.clear();
            asker.ask(*source, u"https://a.example/"_s);
            return QTest::qWaitFor([&] { return !asker.answers.isEmpty(); }, patience) ? asker.answers.first()
                                                                                       : QString();
        };
        QCOMPARE(answer(), u"none"_s);
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        for (const QVariant& value : {QVariant(u"system"_s), QVariant(), QVariant(QVariantMap())}) {
            defaults.setValueForKey(defaultsKey::proxy, value);
            QCOMPARE(answer(), u"http://p:1"_s);
            QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
            defaults.setValueForKey(defaultsKey::proxy, u"none"_s);
            QCOMPARE(answer(), u"none"_s);
        }
    }
};

QTEST_GUILESS_MAIN(SystemProxiesTest)
#include "tst_systemproxies.moc"
