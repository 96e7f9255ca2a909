// kvpacket: prints a data packet in its text form, or writes a packet from that form.
// The build uses it to make the built-in packets from resources/packets/*.kvp.

#include "dataset/fielddef.h"
#include "dataset/packettext.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>

using namespace kv::dataset;

namespace {

const char kUsage[] = "Usage: kvpacket FILE\n"
                      "       kvpacket --write TEXT OUT\n"
                      "       kvpacket --help\n"
                      "\n"
                      "  kvpacket FILE              prints the data packet in FILE as text on standard output\n"
                      "  kvpacket --write TEXT OUT  reads the text form in TEXT and writes the packet to OUT;\n"
                      "                             OUT is replaced only once the whole packet is written\n"
                      "\n"
                      "docs/packet-text.md describes the text form.\n";

// Carries a complete message, with the file's path where there is one, from the helpers up to
// main, which prints it and exits with 1. It does not derive from std::exception, so main needs a
// separate catch for it.
struct Failure {
    QString message;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("%1: %2").arg(path, file.errorString())};
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: an empty array may mean an empty file or a failed
    // read, and only error() tells them apart.
    if (file.error() != QFileDevice::NoError)
        throw Failure{QStringLiteral("%1: %2").arg(path, file.errorString())};
    return bytes;
}

int printPacket(const QString &path)
{
    const QByteArray packet = readFile(path);
    QString text;
    try {
        // The whole packet is converted before anything is printed, so an unreadable one leaves
        // standard output empty.
        text = packetToText(packet);
    } catch (const DataSetError &e) {
        throw Failure{QStringLiteral("%1: not a readable data packet: %2").arg(path, e.message())};
    }
    const QByteArray utf8 = text.toUtf8();
    // Output is buffered, so a full disk or closed pipe may show only at the flush; both results
    // must be checked before returning 0.
    if (std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout) != std::size_t(utf8.size()) ||
        std::fflush(stdout) != 0)
        throw Failure{QStringLiteral("cannot write to standard output")};
    return 0;
}

int writePacketFile(const QString &textPath, const QString &outPath)
{
    const QByteArray raw = readFile(textPath);
    QStringDecoder decoder(QStringConverter::Utf8);
    // Storing the result in a QString is what runs the decoding, so hasError() means something
    // only after this line. Bad bytes become replacement characters rather than stopping it.
    const QString text = decoder(raw);
    if (decoder.hasError())
        throw Failure{QStringLiteral("%1: the text is not valid UTF-8").arg(textPath)};
    QByteArray packet;
    try {
        packet = textToPacket(text);
    } catch (const DataSetError &e) {
        throw Failure{QStringLiteral("%1: %2").arg(textPath, e.message())};
    }
    // Written beside OUT and renamed over it, so a failure leaves the old file as it was.
    QSaveFile out(outPath);
    // The order matters: a failed open or a short write skips commit(), and without commit()
    // QSaveFile discards the new data when it is destroyed.
    if (!out.open(QIODevice::WriteOnly) || out.write(packet) != packet.size() || !out.commit())
        throw Failure{QStringLiteral("%1: %2").arg(outPath, out.errorString())};
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    // No QCoreApplication is created here, so the arguments are converted from the local 8-bit
    // encoding by hand.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    try {
        if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A lone argument with a leading dash falls through to the usage text and exit code 2; a
        // file named -x can be given as ./-x.
        if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-')))
            return printPacket(args[0]);
        if (args.size() == 3 && args[0] == QLatin1String("--write"))
            return writePacketFile(args[1], args[2]);
    } catch (const Failure &f) {
        std::fprintf(stderr, "kvpacket: %s\n", qPrintable(f.message));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kvpacket: %s\n", e.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
