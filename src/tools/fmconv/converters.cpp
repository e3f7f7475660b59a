#include "tools/fmconv/converters.h"

#include <span>

#include "platform/files/whole_file.h"
#include "shared/fm/bank_cmf.h"
#include "tools/fmconv/bank_listing.h"
#include "tools/fmconv/instrument_text.h"

namespace tools::fmconv {
namespace {

using shared::fm::CmfError;

// A message whose one %s is the file's name (names are never cut).
std::string say(const char* format, const std::string& name) {
    std::string out(format);
    const std::size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, name);
}

std::string done(int instruments) {
    return "Conversion done: " + std::to_string(instruments) + " instruments.\n";
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Asked for help (-h or --help first): the usage text, and success.
bool help_asked(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "-h" || args[0] == "--help");
}

}  // namespace

const char* fmlist_usage() {
    return "help: fmlist <cmffile> <textfile> [-]\n"
           "converts the instrument block of a binary CMF file to a text file\n"
           "(or a C structure if the 3rd argument is used).\n";
}

const char* fmbuild_usage() {
    return "help: fmbuild <textfile> <cmffile>\n"
           "converts a text file describing OPL2-FM instruments to a binary CMF file.\n";
}

ToolResult run_fmlist(const std::vector<std::string>& args) {
    if (args.size() < 2 || help_asked(args)) return {help_asked(args) ? 0 : 1, fmlist_usage()};
    const std::string& cmf_name = args[0];
    const std::string& text_name = args[1];
    const ListingForm form = args.size() >= 3 ? ListingForm::initialiser : ListingForm::text;

    std::vector<std::uint8_t> bytes;
    if (platform::files::read_file(cmf_name, bytes) != 0) return {1, say("Unable to open input file %s.\n", cmf_name)};
    shared::fm::FmBank bank{};
    const shared::fm::CmfResult read = shared::fm::cmf_parse(bytes, bank);
    // Mended: the input is checked before the output is touched, so swapped
    // arguments never overwrite a bank with its own listing.
    if (read.error == CmfError::not_cmf) return {1, say("Input file %s is not a CMF file.\n", cmf_name)};
    const bool bad = !read.ok();
    // A block cut short is still listed as far as it goes; a file that gave
    // no record at all leaves the output alone.
    if (!bad || read.records > 0) {
        const std::string listing = list_bank(cmf_name, bank, read.records, form);
        if (platform::files::write_file_atomic(text_name, bytes_of(listing)) != 0)
            return {1, say("Unable to open output file %s.\n", text_name)};
    }
    if (bad) return {1, say("Input file %s is a bad CMF file.\n", cmf_name)};
    return {0, done(read.records)};
}

ToolResult run_fmbuild(const std::vector<std::string>& args) {
    if (args.size() < 2 || help_asked(args)) return {help_asked(args) ? 0 : 1, fmbuild_usage()};
    const std::string& text_name = args[0];
    const std::string& cmf_name = args[1];

    std::vector<std::uint8_t> bytes;
    if (platform::files::read_file(text_name, bytes) != 0) return {1, say("Unable to read input file %s.\n", text_name)};
    const TextBank table =
        read_instrument_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Mended: the bank is written atomically; a failed write leaves the old file.
    const shared::fm::CmfResult written = shared::fm::cmf_write(cmf_name, table.bank);
    if (written.error == CmfError::write_error) return {1, say("Error while writing output file %s.\n", cmf_name)};
    if (!written.ok()) return {1, say("Unable to write output file %s.\n", cmf_name)};
    return {0, done(table.instruments)};
}

}  // namespace tools::fmconv
