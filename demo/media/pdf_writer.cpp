// demo_pdf_writer PAGE.jpg OUTPUT.pdf TITLE
//
// Wraps one JPEG page into a one-page PDF, so the demo's PDF lessons are made
// at build time without a PDF library. The JPEG goes in unchanged (DCTDecode).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct JpegInfo
{
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads the frame header (SOFn) of a baseline or progressive JPEG.
std::optional<JpegInfo> readJpegInfo(const std::string &data)
{
    // Plain char may be signed, and then 0xFF would compare as -1 and no marker would match.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    std::size_t pos = 2;
    while (pos + 4 <= data.size()) {
        if (byte(pos) != 0xFF)
            return std::nullopt;
        const unsigned marker = byte(pos + 1);
        // The big-endian length counts its own two bytes but not the marker. A segment at 2 with
        // length 16 therefore ends at 20, where the next marker is expected.
        const std::size_t length = (std::size_t { byte(pos + 2) } << 8) | byte(pos + 3);
        // C4, C8 and CC lie inside the SOF range but are not frame headers: C4 holds Huffman
        // tables, CC arithmetic coding conditions, and C8 is reserved.
        const bool isFrameHeader
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrameHeader) {
            // The fields read below reach pos + 9, further than the loop condition guarantees.
            if (pos + 10 > data.size())
                return std::nullopt;
            JpegInfo info;
            // Height comes before width in the frame header, after the precision byte at pos + 4.
            info.height = static_cast<int>((unsigned { byte(pos + 5) } << 8) | byte(pos + 6));
            info.width = static_cast<int>((unsigned { byte(pos + 7) } << 8) | byte(pos + 8));
            info.components = byte(pos + 9);
            return info;
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

// A PDF text string in UTF-16BE with its byte-order mark, as hex, so that
// Arabic titles survive.
std::string pdfTextString(const std::string &utf8)
{
    std::vector<std::uint32_t> codePoints;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many continuation bytes follow, each adding six bits. For D9 85,
        // extra is 1 and cp goes from 0x19 to 0x645, written as 0645.
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // The bound on i + k keeps a title cut off inside a character from being read past its
        // end.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        codePoints.push_back(cp);
        i += 1 + extra;
    }
    std::string hex = "<FEFF";
    char unit[8];
    for (auto cp : codePoints) {
        // Code points above FFFF need a surrogate pair. 1F600 less 10000 is F600, giving D83D here
        // and DE00 through the shared write below.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(0xD800 + (cp >> 10)));
            hex += unit;
            cp = 0xDC00 + (cp & 0x3FF);
        }
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(cp));
        hex += unit;
    }
    return hex + ">";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: demo_pdf_writer PAGE.jpg OUTPUT.pdf TITLE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto info = readJpegInfo(jpeg);
    // A file that could not be opened arrives as an empty string and is refused here too. Only one
    // or three components pass, matching the two colour spaces written below.
    if (!info || info->width <= 0 || info->height <= 0 || (info->components != 1 && info->components != 3)) {
        std::cerr << "demo_pdf_writer: " << argv[1] << " is not a JPEG file it can use\n";
        return 1;
    }

    const int pageWidth = 595; // A4 width in points; the height follows the picture
    // Multiplying before dividing keeps the proportions in integer arithmetic: 1240 x 1754 pixels
    // gives 595 * 1754 / 1240 = 841 points.
    const int pageHeight = pageWidth * info->height / info->width;
    // An image is drawn into a unit square, so the matrix scales it to fill the page.
    const std::string content
        = "q " + std::to_string(pageWidth) + " 0 0 " + std::to_string(pageHeight) + " 0 0 cm /Im0 Do Q\n";

    std::ostringstream pdf;
    std::vector<std::size_t> offsets;
    // Records where each object starts and numbers it by call order. References such as "4 0 R"
    // are written as literals, so objects must not be reordered or inserted without changing them.
    const auto beginObject = [&] {
        offsets.push_back(static_cast<std::size_t>(pdf.tellp()));
        pdf << offsets.size() << " 0 obj\n";
    };
    // The four high bytes in the comment line mark the file as binary for transfer tools.
    pdf << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    beginObject();
    pdf << "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << pageWidth << ' ' << pageHeight
        << "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /XObject /Subtype /Image /Width " << info->width << " /Height " << info->height << " /ColorSpace "
        << (info->components == 3 ? "/DeviceRGB" : "/DeviceGray") << " /BitsPerComponent 8 /Filter /DCTDecode /Length "
        << jpeg.size() << " >>\nstream\n"
        << jpeg << "\nendstream\nendobj\n";
    beginObject();
    pdf << "<< /Length " << content.size() << " >>\nstream\n" << content << "endstream\nendobj\n";
    beginObject();
    pdf << "<< /Title " << pdfTextString(argv[3]) << " /Producer (Merdiva demo platform) >>\nendobj\n";

    const auto xref = static_cast<std::size_t>(pdf.tellp());
    // The count is one above the number of objects because entry 0 heads the free list.
    pdf << "xref\n0 " << offsets.size() + 1 << "\n0000000000 65535 f \n";
    char entry[32];
    for (const auto offset : offsets) {
        // Each entry must be exactly 20 bytes, including the space before the newline, since
        // readers find entries by multiplication.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf << entry;
    }
    pdf << "trailer\n<< /Size " << offsets.size() + 1 << " /Root 1 0 R /Info 6 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";

    // Binary mode keeps newlines as single bytes; otherwise the recorded offsets would be wrong.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << pdf.str();
    if (!out) {
        std::cerr << "demo_pdf_writer: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
