/*
 * Turns the field bytes of a segment record into the texts the grids show and the session file
 * stores. FieldTexts chooses the lookup table for each row, and CellText looks up the byte in it
 * and adds the ramp mark. FieldCellTexts lists every text a row can produce by feeding CellText
 * each reachable byte, and RowTitle supplies the row labels.
 */
#include "engine/CellText.h"

#include <algorithm>

#include "engine/ValueTables.h"

namespace {

const std::string* tableText(const ValueTables& t, int row, int index)
{
    const std::span<const std::string> texts = FieldTexts(t, row);
    // Entry 0 is the empty entry and never counts as a match; an index past the end of the table
    // gives null, which CellText turns into "".
    return index >= 1 && static_cast<std::size_t>(index) < texts.size() ? &texts[index] : nullptr;
}

} // namespace

std::span<const std::string> FieldTexts(const ValueTables& t, int row)
{
    switch (row) {
    case fTime: return t.TimeNames;
    case fTone: return t.ToneNames;
    case fFreq1From:
    case fFreq1To:
    case fFreq2From:
    case fFreq2To: return t.BeatFreqNames;
    case fPitch1:
    case fPitch2: return t.PitchNames;
    case fPhase: return t.PhaseNames;
    case fPhaseChange: return t.PhaseChangeNames;
    case fDutyCycle: return t.DutyCycleNames;
    case fVolume:
    case fIntensity: return t.PercentNames;
    case fSGVol: return t.SGVolNames;
    case fWave1:
    case fWave2: return t.WaveNames;
    case fBackingSound: return t.BackingSoundNames;
    case fHBeat: return t.HBeatNames;
    default: return {};
    }
}

std::string CellText(const ValueTables& tables, const TSegRec& rec, int row)
{
    if (row < 1 || row > kFieldCount)
        return {};
    const std::uint8_t byte = rec[row];
    // Only ramp fields read the high bit as the ramp flag. Example: byte 0x85 on a ramp field is
    // index 5 with a ramp, but index 133 on a Freq row.
    const bool ramp = isRampField(row) && (byte & kRampFlag);
    const int index = isRampField(row) ? (byte & 0x7F) : byte;
    const std::string* text = tableText(tables, row, index);
    if (!text)
        return {};
    std::string cell = *text;
    if (ramp) {
        if (rampMarkReplacesLast(row) && !cell.empty())
            cell.back() = 'R';
        else
            cell += " R";
    }
    return cell;
}

std::vector<std::string> FieldCellTexts(const ValueTables& tables, int row)
{
    std::vector<std::string> texts;
    const int entries = static_cast<int>(FieldTexts(tables, row).size());
    const bool ramps = isRampField(row);
    // A ramp field keeps its index in the low seven bits.
    const int reachable = ramps ? std::min<int>(entries, kRampFlag) : entries;
    // Only rec[row] is written, and CellText reads only that byte.
    TSegRec rec;
    for (int index = 1; index < reachable; ++index) {
        rec[row] = static_cast<std::uint8_t>(index);
        texts.push_back(CellText(tables, rec, row));
        if (ramps) {
            rec[row] = static_cast<std::uint8_t>(index | kRampFlag);
            texts.push_back(CellText(tables, rec, row));
        }
    }
    return texts;
}

const char* RowTitle(int row)
{
    static constexpr const char* kTitles[kFieldCount + 1] = {
        "Seg. No.",   "Time",           "Tone",         "Freq1 Start",   "Freq1 End",
        "Freq2 Start", "Freq2 End",     "Pitch1 (R)",   "Pitch2 (R)",    "Phase (R)",
        "Phase Change", "Duty Cycle (R)", "Volume (R)",  "Intensity (R)", "SG1/SG2 Vol.",
        "Wave1 (R)",  "Wave2 (R)",      "Backing Sound", "H Beat Freq (R)",
    };
    // Rows outside 0..kFieldCount give "" instead of reading past the array.
    return row >= 0 && row <= kFieldCount ? kTitles[row] : "";
}
