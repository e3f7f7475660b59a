/*
 * Wraps the FM emulators behind one interface, so the renderer can write registers and draw stereo
 * samples without knowing which one is in use. make_opl_core() picks the implementation. The two
 * emulator wrappers own their chip state and call reset() in their constructors, so they take
 * writes as soon as they exist.
 */
#include "platform/audio/opl_core.h"

#include "platform/libs/opl_library.h"

namespace platform::audio {

using platform::libs::opl_emulators;
namespace {

class NukedCore final : public OplCore {
public:
    explicit NukedCore(int rate) : rate_(static_cast<Bit32u>(rate)), chip_(std::make_unique<opl3_chip>()) { reset(); }

    void write(std::uint8_t reg, std::uint8_t value) override { opl_emulators().OPL3_WriteReg(chip_.get(), reg, value); }

    void generate(std::int16_t* out, std::size_t frames) override {
        opl_emulators().OPL3_GenerateStream(chip_.get(), out, static_cast<Bit32u>(frames));
    }

    void reset() override { opl_emulators().OPL3_Reset(chip_.get(), rate_); }
    float level() const override { return 1.0f; }

private:
    Bit32u rate_;
    std::unique_ptr<opl3_chip> chip_;
};

class FastCore final : public OplCore {
public:
    explicit FastCore(int rate) : rate_(rate) { reset(); }
    ~FastCore() override { if (opl_) opl_emulators().OPLDestroy(opl_); }

    void write(std::uint8_t reg, std::uint8_t value) override {
        // Port 0 selects the register and port 1 writes its value, so the order matters.
        opl_emulators().OPLWrite(opl_, 0, reg);
        opl_emulators().OPLWrite(opl_, 1, value);
    }

    // The YM3812 core is mono: it renders into the upper half of out, and each
    // sample then goes to both sides. Going upwards, frame i's pair overwrites
    // only mono samples at or below i, which have been read already.
    void generate(std::int16_t* out, std::size_t frames) override {
        std::int16_t* mono = out + frames;
        opl_emulators().YM3812UpdateOne(opl_, mono, static_cast<int>(frames));
        // With 4 frames the mono samples lie in out[4] to out[7]; frame 3 reads out[7], then fills
        // out[6] and out[7]. Going downwards, it would overwrite out[6] before frame 2 had read
        // it.
        for (std::size_t i = 0; i < frames; ++i) {
            const std::int16_t s = mono[i];
            out[2 * i] = out[2 * i + 1] = s;
        }
    }

    void reset() override {
        // Null on the first call, from the constructor; later calls replace the emulator with a
        // new one at the same rate.
        if (opl_) opl_emulators().OPLDestroy(opl_);
        opl_ = opl_emulators().OPLCreate(OPL_TYPE_YM3812, 3579545, rate_);
    }
    // The renderer multiplies its FM gain by this: 8 * 0.5 = 4 here, against 8 for the Nuked core.
    float level() const override { return 0.5f; }

private:
    int rate_;
    FM_OPL* opl_ = nullptr;
};

// Without the emulators' library: the FM part is silent, the rest plays.
class SilentCore final : public OplCore {
public:
    void write(std::uint8_t, std::uint8_t) override {}
    void generate(std::int16_t* out, std::size_t frames) override { std::fill(out, out + 2 * frames, 0); }
    void reset() override {}
    float level() const override { return 1.0f; }
};

}  // namespace

std::optional<OplCoreKind> opl_core_from_name(std::string_view name) {
    if (name == "nuked") return OplCoreKind::nuked;
    // Both names give one kind, so opl_core_name() answers "fast" for a core asked for as "mame".
    if (name == "fast" || name == "mame") return OplCoreKind::fast;
    return std::nullopt;
}

std::string_view opl_core_name(OplCoreKind kind) { return kind == OplCoreKind::nuked ? "nuked" : "fast"; }

std::unique_ptr<OplCore> make_opl_core(OplCoreKind kind, int sample_rate) {
    std::string unloaded;
    // Checked before either emulator is built, since their constructors already call into the
    // library.
    if (!platform::libs::opl_library(unloaded)) return std::make_unique<SilentCore>();
    if (kind == OplCoreKind::fast) return std::make_unique<FastCore>(sample_rate);
    return std::make_unique<NukedCore>(sample_rate);
}

}  // namespace platform::audio
