// No planted secret may survive, and what is none should stay readable.
#include "core/Redaction.h"

#include <QTest>

namespace quenby {
namespace {

const QByteArray jsonWithSecrets = R"({
    "access_token": "S3CRET", "expires_in": 3600, "error": {"code": 401},
    "list": [{"deep": {"Refresh_Token": "S3CRET"}}],
    "token": {"value": ["S3CRET", {"x": "S3CRET"}], "ttl": 5},
    "link": "host/?code=S3CRET", "title": "plain"
})";

} // namespace

class RedactionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void form_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("shown");
        const auto row = [](const char* body, const char* shown) {
            QTest::newRow(body) << QByteArray(body) << QByteArray(shown);
        };
        row("client_id=id&client_secret=S3CRET&grant_type=refresh_token",
            "client_id=id&client_secret=_snip_&grant_type=refresh_token");
        row("refresh_token=1%2FS3CRET", "refresh_token=_snip_");
        row("a=b&Passwd=S3CRET&Email=x", "a=b&Passwd=_snip_&Email=x");
        row("code=4/S3CRET&code_verifier=S3CRET&redirect_uri=http://127.0.0.1",
            "code=_snip_&code_verifier=_snip_&redirect_uri=http://127.0.0.1");
        row("access%5Ftoken=S3CRET", "access%5Ftoken=_snip_");
        row("continue=https%3A%2F%2Fh%2F%3Fcode%3DS3CRET%26a%3Db&x=y",
            "continue=https%3A%2F%2Fh%2F%3Fcode%3D_snip_%26a%3Db&x=y");
        row("zipcode=12345&a=1+2%20", "zipcode=12345&a=1+2%20");
        row("=x&&code", "=x&&code");
    }

    void form() {
        QFETCH(QByteArray, body);
        QTEST(redaction::formBody(body), "shown");
    }

    void secretsDoNotSurvive_data() {
        QTest::addColumn<QString>("given");
        const auto row = [](const char* name, const char* given) { QTest::newRow(name) << QString::fromUtf8(given); };
        row("bearer", "Authorization: Bearer ya29.S3CRET-x");
        row("quoted pair", "OAuth realm=\"\", oauth_token=\"S3CRET\"");
        row("basic", "Proxy-Authorization: Basic dXNlcjpS3CRET=");
        row("page title", "<title>Success code=4/S3CRET</title>");
        row("page title with state", "<title>Success state=x&amp;code=S3CRET&amp;scope=y</title>");
        row("url", "see https://user:S3CRET@host/p?a=b&access_token=S3CRET#id_token=S3CRET");
        row("encoded url", "go?to=https%3A%2F%2Fh%3Faccess_token%3DS3CRET%2Fx%26a%3Db");
        row("upload url", "PUT https://host/upload/rpc?uploadType=resumable&sid=S3CRET failed");
        row("upload id", "/resumable?upload_id=S3CRET");
        row("json member", "{\"refresh_token\" : \"S3\\\"CRET S3CRET\"}");
        row("json cut off", "{\"a\":1,\"access_token\":\"S3CRET");
        row("json in json", "{\"payload\":\"{\\\"id_token\\\": \\\"S3CRET\\\"}\"}");
        QTest::newRow("megabytes of json")
            << QString(QStringLiteral("{\"token\": \"") + QStringLiteral("\\\"S3CRET").repeated(300'000));
        QTest::newRow("megabytes of percent")
            << QString(QStringLiteral("x%26code%3D") + QStringLiteral("%25S3CRET").repeated(300'000));
        row("xml", "<reply><access_token>S3CRET</access_token></reply>");
        row("form field", "<input type=hidden name=\"code\" id=\"c\" value=\"S3CRET\">");
        row("form field, value first", "<input value=\"S3CRET\" type=\"hidden\" name=\"id_token\"/>");
    }

    void secretsDoNotSurvive() {
        QFETCH(QString, given);
        const QString shown = redaction::text(given);
        QVERIFY2(!shown.contains(QStringLiteral("S3CRET")), qPrintable(shown.left(200)));
        QVERIFY(shown.contains(QLatin1String(redaction::snip)));
        QCOMPARE(redaction::text(shown), shown); // logging what was redacted before changes nothing
    }

    void harmlessTextStays_data() {
        QTest::addColumn<QString>("given");
        for (const char* given : {"The server answered 404 to GET https://host/files?q=title%3D'x'&maxResults=5",
                                  "<code>403</code>", "{\"error\": {\"code\": 401, \"message\": \"Login Required\"}}",
                                  "barcode=1234 tokens=5", "https://host/upload/rpc without a query"})
            QTest::newRow(given) << QString::fromUtf8(given);
    }

    void harmlessTextStays() {
        QFETCH(QString, given);
        QCOMPARE(redaction::text(given), given);
    }

    void json() {
        const QByteArray shown = redaction::jsonBody(jsonWithSecrets);
        QVERIFY2(!shown.contains("S3CRET"), shown);
        for (const char* kept : {"\"expires_in\": 3600", "\"code\": 401", "\"ttl\": 5", "\"title\": \"plain\"", "\n"})
            QVERIFY2(shown.contains(kept), kept);
        QVERIFY(!redaction::jsonBody("[{\"password\":\"S3CRET\"}]").contains("S3CRET"));
        QCOMPARE(redaction::jsonBody("no json, code=S3CRET"), "no json, code=_snip_");
    }

    void header_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("shown");
        const auto row = [](const char* name, const char* value, const char* shown) {
            QTest::addRow("%s: %s", name, value) << QByteArray(name) << QByteArray(value) << QByteArray(shown);
        };
        row("Authorization", "Bearer S3CRET and more", "Bearer _snip_");
        row("authorization", "OAuth S3CRET", "OAuth _snip_");
        row("Authorization", "GoogleLogin auth=S3CRET", "GoogleLogin auth=_snip_");
        row("Authorization", "Digest realm=\"x\", oauth_token=\"S3CRET\"",
            "Digest realm=\"x\", oauth_token=\"_snip_\"");
        row("Proxy-Authorization", "Something S3CRET", "_snip_");
        row("Cookie", "SID=S3CRET; other=S3CRET", "SID=_snip_; other=_snip_");
        row("Set-Cookie", "SID=S3CRET; Path=/; Secure", "SID=_snip_; Path=/; Secure");
        row("Location", "https://host/upload/x?id=S3CRET", "https://host/upload/x?_snip_");
        row("X-Session-Token", "S3CRET", "_snip_");
        row("Content-Type", "text/html; charset=UTF-8", "text/html; charset=UTF-8");
    }

    void header() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QTEST(redaction::headerValue(name, value), "shown");
    }

    void addresses() {
        QCOMPARE(redaction::url(QUrl(QStringLiteral("https://u:S3CRET@h:1/p?a=b&code=S3CRET#access_token=S3CRET&x=y"))),
                 QStringLiteral("https://_snip_@h:1/p?a=b&code=_snip_#access_token=_snip_&x=y"));
        QCOMPARE(redaction::secretURL(QUrl(QStringLiteral("https://u:S3CRET@host:8443/S3CRET/path?S3CRET#S3CRET"))),
                 QStringLiteral("https://host:8443/_snip_"));
    }
};

} // namespace quenby

QTEST_GUILESS_MAIN(quenby::RedactionTest)
#include "tst_redaction.moc"
