// The digest a download is checked with: CRC32C by the processor's
// instruction and by tables alike, the one digest chosen from the header.
#include "gcloud/contenthash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The value is written most significant byte first before the base64 step, the order the header's
// crc32c field is compared in. A value of 0 gives four zero bytes and so "AAAAAA==".
QByteArray crcText(quint32 c)
{
    const char be[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
    return QByteArray(be, 4).toBase64();
}

QByteArray md5Text(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64();
}

// The same seed gives the same bytes on each call. chosenDigest_data() and chosenDigest() rely on
// this: both ask for 100000 bytes with seed 5, so the header computed in one fits the body rebuilt
// in the other.
QByteArray randomBytes(int n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (int i = 0; i < n; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}

} // namespace

class TestContentHash : public QObject
{
    Q_OBJECT
private slots:
    // Published check values of CRC32C (RFC 3720, appendix B.4, and the
    // usual "123456789").
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("crc");
        QByteArray up(32, 0), down(32, 0);
        for (int i = 0; i < 32; ++i) {
            up[i] = char(i);
            down[i] = char(31 - i);
        }
        QTest::newRow("empty") << QByteArray() << 0u;
        QTest::newRow("digits") << QByteArray("123456789") << 0xE3069283u;
        QTest::newRow("32 zeros") << QByteArray(32, '\0') << 0x8A9136AAu;
        QTest::newRow("32 ones") << QByteArray(32, '\xff') << 0x62A8AB43u;
        QTest::newRow("incrementing") << up << 0x46DD794Eu;
        QTest::newRow("decrementing") << down << 0x113FDB5Cu;
    }
    void knownValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(quint32, crc);
        // The tables and the dispatching function are checked against the same constant, so a row
        // that fails at the first line points at the tables, and one that fails at the second at
        // the path chosen by crc32c().
        QCOMPARE(ContentHash::crc32cPortable(0, data.constData(), size_t(data.size())), crc);
        QCOMPARE(ContentHash::crc32c(0, data.constData(), size_t(data.size())), crc);
    }

    // Every length and alignment, and a body split anywhere, give the same
    // value on both paths.
    void instructionAgreesWithTables()
    {
        if (!ContentHash::hasCrcInstruction())
            QSKIP("no CRC instruction on this processor");
        const QByteArray data = randomBytes(70000, 11);
        // Starts 0 to 8 cover each position within an eight-byte word and the next word's first
        // byte. The longest run, 69990 bytes from offset 8, ends at 69998 and stays inside the
        // 70000 bytes.
        for (int offset = 0; offset < 9; ++offset) {
            // The lengths sit on and beside 8, 16, 64, 4096 and 65536, where a loop over words or
            // blocks hands over to its tail.
            for (int len : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 4095, 4096, 65537, 69990}) {
                const char *p = data.constData() + offset;
                QCOMPARE(ContentHash::crc32c(0, p, size_t(len)), ContentHash::crc32cPortable(0, p, size_t(len)));
            }
        }
        const quint32 whole = ContentHash::crc32cPortable(0, data.constData(), size_t(data.size()));
        // The checksum of the head is passed as the start value for the rest. With cut 3, the
        // bytes 0 to 2 and then 3 to 69999 must give the value of all 70000 in one call.
        for (int cut : {1, 3, 4096, 33333, 69999}) {
            const quint32 head = ContentHash::crc32c(0, data.constData(), size_t(cut));
            QCOMPARE(ContentHash::crc32c(head, data.constData() + cut, size_t(data.size() - cut)), whole);
        }
    }

    // The header decides the digest; a body that differs from it in one bit
    // never matches.
    void chosenDigest_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<bool>("flipped");
        const QByteArray body = randomBytes(100000, 5);
        const QByteArray crc = crcText(ContentHash::crc32cPortable(0, body.constData(), size_t(body.size())));
        const QByteArray md5 = md5Text(body);
        QTest::newRow("both") << "crc32c=" + crc + ",md5=" + md5 << true << false;
        QTest::newRow("both, other order, blanks") << " md5=" + md5 + " , crc32c=" + crc << true << false;
        QTest::newRow("crc32c only") << "crc32c=" + crc << true << false;
        QTest::newRow("md5 only (composite)") << "md5=" + md5 << true << false;
        // CRC32C is the one checked when both are named.
        QTest::newRow("right crc32c, wrong md5") << "crc32c=" + crc + ",md5=" + md5Text("x") << true << false;
        // "AAAAAA==" stands for checksum 0, which this body does not have. The matching MD5 beside
        // it must not rescue the result.
        QTest::newRow("wrong crc32c, right md5") << "crc32c=AAAAAA==,md5=" + md5 << false << false;
        QTest::newRow("upper-case name") << "CRC32C=" + crc << true << false;
        // With no digest it knows, matches() has nothing to compare and returns true, even for the
        // altered body. A true result therefore does not prove that a check took place.
        QTest::newRow("none") << QByteArray() << true << true;
        QTest::newRow("unknown digest only") << QByteArray("sha1=abc") << true << true;
    }
    void chosenDigest()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, intact);
        QFETCH(bool, flipped);
        QByteArray body = randomBytes(100000, 5);
        ContentHash h;
        h.start(header);
        // The body goes in as twelve pieces of 7777 bytes and a last one of 6676, since mid()
        // stops at the end of the array. The result must not depend on how the body was split.
        for (int at = 0; at < body.size(); at += 7777)
            h.add(body.mid(at, 7777));
        QCOMPARE(h.matches(), intact);

        // Flips a single bit in one byte, then reuses the same object, so this half also needs
        // start() to begin afresh.
        body[54321] = char(body[54321] ^ 0x10);
        h.start(header);
        h.add(body);
        QCOMPARE(h.matches(), flipped);
    }

    // start() forgets what the previous reply added.
    void startForgets()
    {
        const QByteArray body("stored object");
        const QByteArray header = "crc32c=" + crcText(ContentHash::crc32c(0, body.constData(), size_t(body.size())));
        ContentHash h;
        h.start(header);
        // Had these bytes stayed in the running checksum, the final comparison would fail although
        // the second body is intact.
        h.add("redirect body");
        h.start(header);
        h.add(body);
        QVERIFY(h.matches());
    }
};

QTEST_GUILESS_MAIN(TestContentHash)
#include "tst_contenthash.moc"
