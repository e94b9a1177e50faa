#include "upload/FileReader.h"
#include "FileContents.h"
#include "base/FileError.h"

#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A file cut short while it is read ends the read with that reason; it does not wait for bytes
// that will never come.
TEST(FileReaderTest, AFileCutShortEndsTheReadWithItsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.bin"));
    writeFile(path, QByteArray(4096, 'a'));
    auto reader = std::make_shared<FileReader>(path);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 100), 0);
    // Read on a thread of its own, so that a read that never ends fails the test instead of
    // hanging it; such a thread is left behind.
    auto outcome = std::make_shared<std::promise<QString>>();
    std::future<QString> result = outcome->get_future();
    std::thread([reader, outcome] {
        std::vector<char> buffer(4096);
        try {
            reader->read(buffer.data(), qint64(buffer.size()));
            outcome->set_value(QStringLiteral("read it all"));
        } catch (const FileError& e) {
            outcome->set_value(e.message());
        }
    }).detach();
    ASSERT_TRUE(result.wait_for(std::chrono::seconds(30)) == std::future_status::ready) << "the read never ended";
    EXPECT_EQ(result.get(), QStringLiteral("Could not read \"%1\": the file got shorter").arg(path));
}

} // namespace
