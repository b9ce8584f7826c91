// Connections by way of the proxies that a source names: which is used, what it learns, and what its failures look
// like.
#include "http/ProxySource.h"
#include "tests/http/CurlBench.h"

#include <QScopeGuard>

using namespace quenby;
using namespace quenby::testing;
using namespace Qt::StringLiterals;

namespace {

class PlayedSource final : public ProxySource {
public:
    QHash<QString, QList<QUrl>> proxies; // by host; none for others
    QList<QUrl> asked;
    bool answers = true;

    CompletionTicket findProxies(const QUrl& url, QObject* context, Found found) override {
        asked.append(url);
        const CompletionGate<ProxyChoice> gate(context, std::move(found));
        if (answers)
            gate.deliver(ProxyChoice{proxies.value(url.host())});
        return gate.ticket();
    }
};

// A proxy, and what leads to it.
struct Stage {
    ScriptedServer proxy;
    std::shared_ptr<PlayedSource> source = std::make_shared<PlayedSource>();
    ConnectionRecorder client;

    Stage() { source->proxies[u"far.invalid"_s] = {address()}; }

    QUrl address(const QString& user = {}, const QString& scheme = u"http"_s) const {
        QUrl url = proxy.url(QString());
        url.setUserInfo(user);
        url.setScheme(scheme);
        return url;
    }
    std::unique_ptr<URLConnection> start(const URLRequest& request) {
        auto connection = CurlConnection::factory(source)(request, client);
        connection->start();
        return connection;
    }
    void fetch(const QString& url) {
        const auto connection = start(makeRequest(QUrl(url)));
        QVERIFY(client.events.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(client.isDone, 20000);
    }
    QString error() const { return client.error ? client.error->description() : QString(); }
};

// Lets one connection through to nowhere, and answers in the far server's place.
class SocksServer {
public:
    SocksServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* const socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
        });
    }
    QUrl url() const { return QUrl(u"socks5h://127.0.0.1:%1"_s.arg(server_.serverPort())); }
    QByteArray wanted; // kind of address, name

private:
    void read(QTcpSocket& socket) {
        received_ += socket.readAll();
        if (step_ == 0 && received_.size() >= 2 + received_.at(1)) {
            received_ = received_.sliced(2 + received_.at(1));
            socket.write(QByteArray("\x05\x00", 2)); // no login
            ++step_;
        }
        if (step_ == 1 && received_.size() >= 5 && received_.size() >= 7 + received_.at(4)) {
            wanted = received_.sliced(3, 2 + received_.at(4));
            received_ = received_.sliced(7 + received_.at(4));
            socket.write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
            ++step_;
        }
        if (step_ == 2 && received_.contains("\r\n\r\n"))
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsocks");
    }

    QTcpServer server_;
    QByteArray received_;
    int step_ = 0;
};

} // namespace

class CurlProxiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstOfTheSourceIsUsed() {
        Stage stage;
        stage.proxy.enqueue(Answer::with(200, "from afar"));
        stage.source->proxies[u"far.invalid"_s].append(QUrl(u"http://other.invalid:1"_s));
        stage.fetch(u"http://far.invalid/x"_s);
        QCOMPARE(stage.client.data, QByteArray("from afar"));
        QCOMPARE(stage.proxy.requests().front().target, QByteArray("http://far.invalid/x"));

        stage.client = {};
        stage.proxy.enqueue(Answer::with(502));
        stage.fetch(u"https://far.invalid/x"_s);
        QCOMPARE(stage.proxy.requests().back().method, QByteArray("CONNECT"));
        QCOMPARE(stage.proxy.requests().back().target, QByteArray("far.invalid:443"));
        QVERIFY(stage.client.error);
    }

    // What the source says is all that counts.
    void theEnvironmentIsNotAskedAsWell() {
        const auto unset = qScopeGuard([] {
            qunsetenv("http_proxy");
            qunsetenv("no_proxy");
        });
        Stage stage;
        ScriptedServer server;
        server.enqueue(Answer::with(200, "direct"));
        qputenv("http_proxy", stage.proxy.url().toEncoded());
        stage.fetch(server.url().toString());
        QCOMPARE(stage.client.data, QByteArray("direct"));
        QVERIFY(stage.proxy.requests().empty());

        qputenv("no_proxy", "far.invalid");
        stage.client = {};
        stage.proxy.enqueue(Answer::with(200, "from afar"));
        stage.fetch(u"http://far.invalid/"_s);
        QCOMPARE(stage.client.data, QByteArray("from afar"));
    }

    void aRedirectMayLeadElsewhere() {
        Stage stage;
        ScriptedServer server;
        server.enqueue(Answer::with(200, "direct"));
        stage.proxy.enqueue(Answer::with(302, {}, {{"Location", "http://far.invalid/same"}}));
        stage.proxy.enqueue(Answer::with(302, {}, {{"Location", server.url().toEncoded()}}));
        stage.fetch(u"http://far.invalid/x"_s);
        QCOMPARE(stage.client.data, QByteArray("direct"));
        QCOMPARE(stage.proxy.requests().size(), 2U);
        QCOMPARE(stage.source->asked.size(), 2);
    }

    void credentialsOfTheAddress_data() {
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QByteArray>("challenge");
        QTest::newRow("basic") << QByteArray("Basic ") << QByteArray("Basic realm=\"p\"");
        QTest::newRow("digest") << QByteArray("Digest ") << QByteArray("Digest realm=\"p\", nonce=\"n\", qop=\"auth\"");
    }
    void credentialsOfTheAddress() {
        QFETCH(QByteArray, scheme);
        QFETCH(QByteArray, challenge);
        for (const bool isRight : {true, false}) {
            Stage stage;
            stage.source->proxies[u"far.invalid"_s] = {stage.address(u"us%65r:sec%40ret"_s)};
            stage.proxy.setHandler([&](const ReceivedRequest& request) {
                if (isRight && request.header("Proxy-Authorization").startsWith(scheme))
                    return Answer::with(200, "paid");
                return Answer::with(407, "pay", {{"Proxy-Authenticate", challenge}});
            });
            stage.fetch(u"http://far.invalid/x"_s);
            QCOMPARE(stage.client.data, QByteArray(isRight ? "paid" : ""));
            QCOMPARE(stage.client.challenges.size(), isRight ? 0U : 1U);
            if (!isRight) { // tried and refused, and whose it was
                QCOMPARE(stage.client.challenges.front().previousFailureCount, 1);
                QCOMPARE(stage.client.challenges.front().host, stage.address().authority());
            }
            if (scheme == "Basic ") { // at once, and as it is
                QCOMPARE(stage.proxy.requests().front().header("Proxy-Authorization"),
                         scheme + QByteArray("user:sec@ret").toBase64());
            }
            QVERIFY2(!stage.error().contains(u"ret"_s), qPrintable(stage.error()));
        }
    }

    void theProxyLooksUpNames() {
        Stage stage;
        SocksServer socks;
        stage.source->proxies[u"far.invalid"_s] = {socks.url()};
        stage.fetch(u"http://far.invalid/"_s);
        QCOMPARE(stage.client.data, QByteArray("socks"));
        QCOMPARE(socks.wanted, QByteArray("\x03\x0b"
                                          "far.invalid"));
    }

    void aProxyThatIsGoneIsNamed() {
        Stage stage;
        QUrl gone;
        {
            const ScriptedServer closing;
            gone = closing.url(QString());
        }
        gone.setUserInfo(u"user:secret"_s);
        stage.source->proxies[u"far.invalid"_s] = {gone};
        stage.fetch(u"https://far.invalid/x"_s);
        QVERIFY(stage.client.error->is(URLErrorCode::cannotConnectToHost));
        const QString name = u"127.0.0.1:%1"_s.arg(gone.port());
        QVERIFY2(stage.error().contains(u"The proxy "_s + name), qPrintable(stage.error()));
        QVERIFY2(!stage.error().contains(u"secret"_s), qPrintable(stage.error()));

        // One that refuses will refuse again: that is no lost connection.
        stage.source->proxies[u"far.invalid"_s] = {stage.address(u"user:secret"_s)};
        stage.proxy.enqueue(Answer::with(403));
        stage.client = {};
        stage.fetch(u"https://far.invalid/x"_s);
        QVERIFY(stage.client.error->is(URLErrorCode::cannotConnectToHost));
        QVERIFY2(!stage.error().contains(u"secret"_s), qPrintable(stage.error()));
    }

    // libcurl reads the environment where there is no source, and quotes what it cannot read.
    void anUnreadableProxyOfTheEnvironmentIsNotQuoted() {
        const auto unset = qScopeGuard([] { qunsetenv("http_proxy"); });
        for (const char* const address : {"http://user:secret@host name:1", "nonsense://user:secret@far.invalid:1"}) {
            qputenv("http_proxy", address);
            const ConnectionRecorder client = run(makeRequest(QUrl(u"http://far.invalid/"_s)));
            QVERIFY(client.error);
            QVERIFY2(!client.error->description().contains(u"secret"_s), qPrintable(client.error->description()));
        }
    }

    void whileNobodyAnswers() {
        Stage stage;
        stage.source->answers = false;
        auto cancelled = stage.start(makeRequest(QUrl(u"http://far.invalid/"_s)));
        cancelled->cancel();
        auto dropped = stage.start(makeRequest(QUrl(u"http://far.invalid/"_s)));
        dropped.reset();
        URLRequest request = makeRequest(QUrl(u"http://far.invalid/"_s));
        request.timeout = std::chrono::milliseconds(20);
        const auto stalled = stage.start(request);
        QTRY_VERIFY(stage.client.isDone);
        QCOMPARE(stage.source->asked.size(), 3);
        QVERIFY(stage.client.error->is(URLErrorCode::timedOut));
        QVERIFY2(stage.error().contains(u"which proxy"_s), qPrintable(stage.error()));
        QCOMPARE(stage.client.events.size(), 1);
        QVERIFY(stage.proxy.requests().empty());
    }
};

QTEST_GUILESS_MAIN(CurlProxiesTest)
#include "tst_curlproxies.moc"
