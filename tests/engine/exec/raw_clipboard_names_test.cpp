// The raw clipboard's names on this host: every store type is listed by its MIME type, and a form written
// by either name reads back by the other, converted between the store's form and the desktop's.
#include <gtest/gtest.h>

#include <string>

#include "engine/exec/raw_clipboard_names.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

class RawClipboardNamesTest : public ::testing::Test
{
  protected:
    void TearDown() override { m_store.Release(); }

    ZVClipboardStore m_store = {};
};

ZVStringRef Name(const char *p_name)
{
    ZVStringRef t_name = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_name, t_name));
    return t_name;
}

ZVDataRef Data(const std::string &p_bytes)
{
    ZVDataRef t_data = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                      t_data));
    return t_data;
}

std::string Bytes(ZVDataRef p_data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data));
}

// A BMP file of one 24-bit pixel: the 14-byte file header (pixels at 54), the 40-byte header, one row.
std::string OnePixelBMP()
{
    std::string t_file(58, '\0');
    auto t_put = [&](size_t p_at, uint32_t p_value) {
        for (int i = 0; i < 4; i++)
            t_file[p_at + i] = char(p_value >> (8 * i));
    };
    t_file[0] = 'B', t_file[1] = 'M';
    t_put(2, 58);
    t_put(10, 54);
    t_put(14, 40);
    t_put(18, 1);
    t_put(22, 1);
    t_file[26] = 1;
    t_file[28] = 24;
    t_file[54] = char(0xFF);
    return t_file;
}

// The desktop's form of each converted type, which goes into the store's form and comes back the same.
struct RoundTrip
{
    const char *mime_type;
    std::string desktop_form;
};

} // namespace

TEST_F(RawClipboardNamesTest, EveryStoreTypeIsListedByItsMIMETypeAndReadsByIt)
{
    uint32_t t_count = 0;
    const ZVRawClipboardName *t_rows = ZVRawClipboardNames(t_count);
    ASSERT_GT(t_count, 0u);
    for (uint32_t i = 0; i < t_count; i++)
    {
        SCOPED_TRACE(t_rows[i].mime_type);
        ZVAutoRelease<ZVStringRef> t_store(Name(t_rows[i].store_type)), t_mime(Name(t_rows[i].mime_type));
        ZVAutoRelease<ZVStringRef> t_listed;
        ASSERT_TRUE(ZVRawClipboardCopyListedName(t_store.Get(), t_listed.Out()));
        // An alias reads the form; the form is listed by the row that is not one.
        if (!t_rows[i].alias)
            EXPECT_TRUE(ZVStringIsEqualTo(t_listed.Get(), t_mime.Get(), kZVStringOptionExact));
        if (t_rows[i].conversion != 0)
            continue;
        m_store.ClearItem();
        ZVAutoRelease<ZVDataRef> t_data(Data("as stored")), t_read;
        ASSERT_TRUE(ZVRawClipboardWrite(m_store, t_store.Get(), t_data.Get()));
        ASSERT_TRUE(ZVRawClipboardRead(m_store, t_mime.Get(), t_read.Out()));
        EXPECT_EQ(Bytes(t_read.Get()), "as stored");
    }
}

TEST_F(RawClipboardNamesTest, ConvertedFormsComeBackAsTheDesktopGaveThem)
{
    const RoundTrip kTrips[] = {
        {"text/plain;charset=utf-8", "a\xC3\xA9\xE4\xB8\xAD"},
        {"text/uri-list", "file:///tmp/one%20file\r\nfile:///tmp/two\r\n"},
        {"image/bmp", OnePixelBMP()},
    };
    for (const RoundTrip &t_trip : kTrips)
    {
        SCOPED_TRACE(t_trip.mime_type);
        m_store.ClearItem();
        ZVAutoRelease<ZVStringRef> t_mime(Name(t_trip.mime_type));
        ZVAutoRelease<ZVDataRef> t_data(Data(t_trip.desktop_form)), t_read;
        ASSERT_TRUE(ZVRawClipboardWrite(m_store, t_mime.Get(), t_data.Get()));
        // Stored in the store's own form, not the desktop's.
        ASSERT_EQ(m_store.count, 1u);
        EXPECT_NE(Bytes(m_store.representations[0].data), t_trip.desktop_form);
        ASSERT_TRUE(ZVRawClipboardRead(m_store, t_mime.Get(), t_read.Out()));
        EXPECT_EQ(Bytes(t_read.Get()), t_trip.desktop_form);
    }
}

TEST_F(RawClipboardNamesTest, HTMLIsStoredWithItsOffsetsAndReadAsTheDocument)
{
    ZVAutoRelease<ZVStringRef> t_mime(Name("TEXT/HTML")), t_own(Name("HTML Format"));
    ZVAutoRelease<ZVDataRef> t_data(Data("<p>x</p>")), t_stored, t_read;
    ASSERT_TRUE(ZVRawClipboardWrite(m_store, t_mime.Get(), t_data.Get()));
    ASSERT_TRUE(ZVRawClipboardRead(m_store, t_own.Get(), t_stored.Out()));
    EXPECT_EQ(Bytes(t_stored.Get()).compare(0, 12, "Version:0.9\r"), 0);
    ASSERT_TRUE(ZVRawClipboardRead(m_store, t_mime.Get(), t_read.Out()));
    EXPECT_EQ(Bytes(t_read.Get()),
              "<html><body><!--StartFragment --><p>x</p><!--EndFragment --></body></html>");
}

TEST_F(RawClipboardNamesTest, NamesOutsideTheTableAreKeptAsGivenAndBadFormsRefused)
{
    ZVAutoRelease<ZVStringRef> t_other(Name("x-private/kind")), t_bmp(Name("image/bmp")), t_listed;
    ZVAutoRelease<ZVDataRef> t_data(Data("abc")), t_read;
    ASSERT_TRUE(ZVRawClipboardWrite(m_store, t_other.Get(), t_data.Get()));
    ASSERT_TRUE(ZVRawClipboardRead(m_store, t_other.Get(), t_read.Out()));
    EXPECT_EQ(Bytes(t_read.Get()), "abc");
    ASSERT_TRUE(ZVRawClipboardCopyListedName(m_store.representations[0].type, t_listed.Out()));
    EXPECT_TRUE(ZVStringIsEqualTo(t_listed.Get(), t_other.Get(), kZVStringOptionExact));
    // Not a BMP file: nothing is stored under the bitmap's type.
    EXPECT_FALSE(ZVRawClipboardWrite(m_store, t_bmp.Get(), t_data.Get()));
    EXPECT_EQ(m_store.count, 1u);
    EXPECT_FALSE(ZVRawClipboardRead(m_store, t_bmp.Get(), t_read.Out()));
}
