// The PDF printing module on its own, opened as the engine opens it: a document is complete under its
// name only when it ended well; a disk that fills up midway (a file size limit in a child process), a
// cancel or a missing folder leaves nothing under the destination's name, and the device says why.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/exec/custom_printing_device.h"

namespace
{

namespace fs = std::filesystem;

ZVCustomPrinterCreateFunction OpenModule()
{
    char t_path[PATH_MAX];
    ssize_t t_length = readlink("/proc/self/exe", t_path, sizeof(t_path) - 1);
    if (t_length <= 0)
        return nullptr;
    std::string t_module = fs::path(std::string(t_path, size_t(t_length))).parent_path() / "sovpdfprinter.so";
    void *t_library = dlopen(t_module.c_str(), RTLD_NOW | RTLD_LOCAL);
    return t_library != nullptr ? reinterpret_cast<ZVCustomPrinterCreateFunction>(dlsym(t_library, "ZVCustomPrinterCreate"))
                                : nullptr;
}

class PdfDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_create = OpenModule();
        ASSERT_NE(m_create, nullptr) << "sovpdfprinter.so beside the test";
        char t_template[] = "/tmp/qv-pdf-XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        m_path = m_folder + "/out.pdf";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A page holding an image of noise, which no compression makes small.
    bool DrawNoisyPage(ZVCustomPrintingDevice *p_device, uint32_t p_size)
    {
        std::vector<uint32_t> t_pixels(size_t(p_size) * p_size);
        uint32_t t_seed = 12345;
        for (uint32_t &t_pixel : t_pixels)
        {
            t_seed = t_seed * 1103515245 + 12345;
            t_pixel = 0xFF000000 | (t_seed >> 8);
        }
        ZVPdfImage t_image = {kZVPdfImageOpaque, p_size, p_size, p_size * 4, t_pixels.data(), false};
        return p_device->BeginPage(ZVPdfPage{612, 792, 1}) &&
               p_device->DrawImage(t_image, ZVPdfTransform{0.5, 0, 0, 0.5, 72, 72}, ZVPdfRect{0, 0, 612, 792}) &&
               p_device->EndPage();
    }

    bool Begin(ZVCustomPrintingDevice *p_device, const std::string &p_path)
    {
        ZVPdfDocument t_document = {"Test", p_path.c_str(), 0, nullptr, nullptr};
        return p_device->BeginDocument(t_document);
    }

    std::vector<std::string> Files()
    {
        std::vector<std::string> t_names;
        for (const auto &t_entry : fs::directory_iterator(m_folder))
            t_names.push_back(t_entry.path().filename().string());
        return t_names;
    }

    ZVCustomPrinterCreateFunction m_create = nullptr;
    std::string m_folder, m_path;
};

} // namespace

TEST_F(PdfDeviceTest, ACompleteDocumentTakesItsNameAtItsEnd)
{
    ZVCustomPrintingDevice *t_device = m_create();
    ASSERT_TRUE(Begin(t_device, m_path));
    ASSERT_TRUE(DrawNoisyPage(t_device, 64));
    // Until it ends, the document is under a name of its own beside the destination.
    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_EQ(Files().size(), 1u);
    ASSERT_TRUE(t_device->EndDocument());
    t_device->Destroy();
    EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});
}

TEST_F(PdfDeviceTest, ACancelledOrAbandonedDocumentLeavesNothing)
{
    ZVCustomPrintingDevice *t_device = m_create();
    ASSERT_TRUE(Begin(t_device, m_path));
    ASSERT_TRUE(DrawNoisyPage(t_device, 64));
    t_device->CancelDocument();
    EXPECT_TRUE(Files().empty());
    t_device->Destroy();
    // A device destroyed with its document open abandons it.
    t_device = m_create();
    ASSERT_TRUE(Begin(t_device, m_path));
    ASSERT_TRUE(DrawNoisyPage(t_device, 64));
    t_device->Destroy();
    EXPECT_TRUE(Files().empty());
}

TEST_F(PdfDeviceTest, AMissingFolderFailsAtTheStartWithTheSystemsWords)
{
    ZVCustomPrintingDevice *t_device = m_create();
    EXPECT_FALSE(Begin(t_device, m_folder + "/missing/out.pdf"));
    ASSERT_NE(t_device->GetErrorText(), nullptr);
    EXPECT_EQ(std::string(t_device->GetErrorText()),
              "cannot write " + m_folder + "/missing/out.pdf: No such file or directory");
    EXPECT_TRUE(t_device->HasError());
    t_device->Destroy();
}

// The child may write 64 KB a file; a page of 512 x 512 noisy pixels needs about 1 MB.
TEST_F(PdfDeviceTest, AFullDiskMidwayLeavesNoFileAndSaysWhy)
{
    int t_pipe[2];
    ASSERT_EQ(pipe(t_pipe), 0);
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        close(t_pipe[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit t_limit = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &t_limit);
        ZVCustomPrintingDevice *t_device = m_create();
        bool t_ok = Begin(t_device, m_path);
        for (int i = 0; i < 4 && t_ok; i++)
            t_ok = DrawNoisyPage(t_device, 512);
        t_ok = t_ok && t_device->EndDocument();
        const char *t_why = t_device->GetErrorText();
        std::string t_text = t_ok ? "ended well" : t_why != nullptr ? t_why : "failed without words";
        ssize_t t_written = write(t_pipe[1], t_text.data(), t_text.size());
        (void)t_written;
        t_device->Destroy();
        _exit(0);
    }
    close(t_pipe[1]);
    std::string t_text;
    char t_buffer[256];
    ssize_t t_read;
    while ((t_read = read(t_pipe[0], t_buffer, sizeof(t_buffer))) > 0)
        t_text.append(t_buffer, size_t(t_read));
    close(t_pipe[0]);
    int t_status = 0;
    waitpid(t_child, &t_status, 0);
    EXPECT_TRUE(WIFEXITED(t_status));
    EXPECT_EQ(t_text, "cannot write " + m_path + ": File too large");
    EXPECT_TRUE(Files().empty());
}
