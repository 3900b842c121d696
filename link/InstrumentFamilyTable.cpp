// The instrument families, one row each. Rows other than the first were written from the
// makers' programming manuals (named at each row); the first is the family the program was
// made for, and its lines must never change by a byte.
#include "InstrumentFamilyTable.h"

namespace vd {

namespace {

using C = FamilyCommand;

// Commands in FamilyCommand order, so a row reads as a table.
constexpr std::array<const char*, int(C::Count)> commands(
    const char* readOutput, const char* readSense, const char* readVoltageMax, const char* readCurrentMax,
    const char* readVoltageSet, const char* readCurrentSet, const char* measureVoltage, const char* measureCurrent,
    const char* measureDvm, const char* setOutput, const char* setSense, const char* setVoltageMax,
    const char* setCurrentMax, const char* setVoltage, const char* setCurrent, const char* setVoltageCurrent,
    const char* selectChannel, const char* setAllOutputs, const char* readError)
{
    return {readOutput,  readSense,      readVoltageMax, readCurrentMax, readVoltageSet,  readCurrentSet, measureVoltage,
            measureCurrent, measureDvm,  setOutput,      setSense,       setVoltageMax,   setCurrentMax,  setVoltage,
            setCurrent,  setVoltageCurrent, selectChannel, setAllOutputs, readError};
}


// Maxima of models whose family does not report them (volts, amps per channel).
constexpr FamilyModel kKeysightE36100[] = {
    {"E36102A", 1, {{{6.0, 5.0}}}},   {"E36102B", 1, {{{6.0, 5.0}}}},   {"E36103A", 1, {{{20.0, 2.0}}}},
    {"E36103B", 1, {{{20.0, 2.0}}}},  {"E36104A", 1, {{{35.0, 1.0}}}},  {"E36104B", 1, {{{35.0, 1.0}}}},
    {"E36105A", 1, {{{60.0, 0.6}}}},  {"E36105B", 1, {{{60.0, 0.6}}}},  {"E36106A", 1, {{{100.0, 0.4}}}},
    {"E36106B", 1, {{{100.0, 0.4}}}},
};
constexpr FamilyModel kKeysightE36300[] = {
    {"E36311A", 3, {{{6.18, 5.15}, {25.75, 1.03}, {25.75, 1.03}}}},
    {"E36312A", 3, {{{6.18, 5.15}, {25.75, 1.03}, {25.75, 1.03}}}},
    {"E36313A", 3, {{{6.18, 10.3}, {25.75, 2.06}, {25.75, 2.06}}}},
};
constexpr FamilyModel kRigolDp700[] = {
    {"DP711", 1, {{{30.0, 5.0}}}},
    {"DP712", 1, {{{50.0, 3.0}}}},
};
constexpr FamilyModel kRigolDp800[] = {
    {"DP811", 1, {{{42.0, 10.5}}}},  {"DP811A", 1, {{{42.0, 10.5}}}},
    {"DP821", 2, {{{63.0, 1.05}, {8.4, 10.5}}}},  {"DP821A", 2, {{{63.0, 1.05}, {8.4, 10.5}}}},
    {"DP831", 3, {{{8.4, 5.3}, {32.0, 2.1}, {32.0, 2.1}}}},  {"DP831A", 3, {{{8.4, 5.3}, {32.0, 2.1}, {32.0, 2.1}}}},
    {"DP832", 3, {{{32.0, 3.2}, {32.0, 3.2}, {5.3, 3.2}}}},  {"DP832A", 3, {{{32.0, 3.2}, {32.0, 3.2}, {5.3, 3.2}}}},
};
constexpr FamilyModel kSiglentSpd1000[] = {
    {"SPD1168X", 1, {{{16.0, 8.0}}}},
    {"SPD1305X", 1, {{{30.0, 5.0}}}},
};
constexpr FamilyModel kSiglentSpd3303[] = {
    {"SPD3303X", 2, {{{32.0, 3.2}, {32.0, 3.2}}}},
    {"SPD3303X-E", 2, {{{32.0, 3.2}, {32.0, 3.2}}}},
    {"SPD3303C", 2, {{{32.0, 3.2}, {32.0, 3.2}}}},
};
constexpr FamilyModel kRsHmc804x[] = {
    {"HMC8041", 1, {{{32.0, 10.0}}}},
    {"HMC8042", 2, {{{32.05, 5.0}, {32.05, 5.0}}}},
    {"HMC8043", 3, {{{32.05, 3.0}, {32.05, 3.0}, {32.05, 3.0}}}},
};
constexpr FamilyModel kRsHmp[] = {
    {"HMP2020", 2, {{{32.05, 10.01}, {32.05, 5.01}}}},
    {"HMP2030", 3, {{{32.05, 5.01}, {32.05, 5.01}, {32.05, 5.01}}}},
    {"HMP4030", 3, {{{32.05, 10.01}, {32.05, 10.01}, {32.05, 10.01}}}},
    {"HMP4040", 4, {{{32.05, 10.01}, {32.05, 10.01}, {32.05, 10.01}, {32.05, 10.01}}}},
};
constexpr FamilyModel kRsNge100[] = {
    {"NGE102", 2, {{{32.05, 3.0}, {32.05, 3.0}}}},  {"NGE102B", 2, {{{32.05, 3.0}, {32.05, 3.0}}}},
    {"NGE103", 3, {{{32.05, 3.0}, {32.05, 3.0}, {32.05, 3.0}}}},
    {"NGE103B", 3, {{{32.05, 3.0}, {32.05, 3.0}, {32.05, 3.0}}}},
};
constexpr FamilyModel kBk9130[] = {
    {"9129B", 3, {{{30.0, 3.0}, {30.0, 3.0}, {5.0, 3.0}}}},
    {"9130", 3, {{{30.0, 3.0}, {30.0, 3.0}, {5.0, 3.0}}}},
    {"9130B", 3, {{{30.0, 3.0}, {30.0, 3.0}, {5.0, 3.0}}}},
};

constexpr FamilyModel kKorad[] = {
    {"KA3003P", 1, {{{31.0, 3.1}}}},  {"KA3005P", 1, {{{31.0, 5.1}}}},  {"KD3005P", 1, {{{31.0, 5.1}}}},
    {"KA3010P", 1, {{{31.0, 10.1}}}}, {"KA6002P", 1, {{{61.0, 2.1}}}},  {"KA6003P", 1, {{{61.0, 3.1}}}},
    {"KA6005P", 1, {{{61.0, 5.1}}}},  {"KD6005P", 1, {{{61.0, 5.1}}}},  {"72-2535", 1, {{{31.0, 3.1}}}},
    {"72-2540", 1, {{{31.0, 5.1}}}},  {"72-2545", 1, {{{61.0, 2.1}}}},  {"72-2550", 1, {{{61.0, 3.1}}}},
    {"72-2705", 1, {{{31.0, 3.1}}}},  {"72-2710", 1, {{{31.0, 5.1}}}},
};

template <size_t N>
constexpr int countOf(const FamilyModel (&)[N])
{
    return int(N);
}

const InstrumentFamily kFamilies[] = {
    // The program's own family: single channel, DVM input, remote sense, hardware lists; its
    // maxima are asked of the instrument.
    {"korvel", "KORVEL K35xx", "KORVEL",
     commands("OUTP?", "SYST:SENS?", "VOLT:PROT?", "CURR? MAX", "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?",
              "MEAS:DVM?", "OUTP {on}", "SYST:SENS {on}", "VOLT:PROT {v}", "CURR:PROT {v}", "VOLT {v}", "CURR {v}",
              "VOLT {v};CURR {a}", nullptr, nullptr, "SYST:ERR?"),
     "1", "0", 4, 4, true, true, nullptr, 0, {true, true, true, false, 1}},
    // Keysight E36100 Series Programming and User's Guide: one output, sense switch, no
    // readable maxima (the model table).
    {"keysight-e36100", "Keysight E36100", "^(Keysight|Agilent) Technologies,E3610[2-6][AB]?,",
     commands("OUTP:STAT?", "VOLT:SENS?", nullptr, nullptr, "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?", nullptr,
              "OUTP:STAT {on}", "VOLT:SENS EXT|VOLT:SENS INT", nullptr, nullptr, "VOLT {v}", "CURR {a}", nullptr,
              nullptr, nullptr, "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kKeysightE36100, countOf(kKeysightE36100), {false, true, false, false, 1}},
    // Keysight E36300 Series Programming Guide: channels named in a channel list.
    {"keysight-e36300", "Keysight E36300", "^Keysight Technologies,E3631[123]A,",
     commands("OUTP? (@{ch})", nullptr, nullptr, nullptr, "VOLT? (@{ch})", "CURR? (@{ch})", "MEAS:VOLT? (@{ch})",
              "MEAS:CURR? (@{ch})", nullptr, "OUTP {on},(@{ch})", nullptr, nullptr, nullptr, "VOLT {v},(@{ch})",
              "CURR {a},(@{ch})", nullptr, nullptr, "OUTP {on},(@1:3)", "SYST:ERR?"),
     "1", "0", 3, 3, false, false, kKeysightE36300, countOf(kKeysightE36300), {false, false, false, true, 3}},
    // Rigol DP700 Programming Guide: one output.
    {"rigol-dp700", "Rigol DP700", "^RIGOL TECHNOLOGIES,DP71[12],",
     commands(":OUTP?", nullptr, nullptr, nullptr, ":SOUR:VOLT?", ":SOUR:CURR?", ":MEAS:VOLT?", ":MEAS:CURR?",
              nullptr, ":OUTP {on}", nullptr, nullptr, nullptr, ":SOUR:VOLT {v}", ":SOUR:CURR {a}", nullptr, nullptr,
              nullptr, ":SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kRigolDp700, countOf(kRigolDp700), {false, false, false, false, 1}},
    // Rigol DP800 Programming Guide: channels in the command; :APPL sets both at once.
    {"rigol-dp800", "Rigol DP800", "^RIGOL TECHNOLOGIES,DP8(11|21|31|32)A?,",
     commands(":OUTP? CH{ch}", nullptr, nullptr, nullptr, ":SOUR{ch}:VOLT?", ":SOUR{ch}:CURR?", ":MEAS:VOLT? CH{ch}",
              ":MEAS:CURR? CH{ch}", nullptr, ":OUTP CH{ch},{on}", nullptr, nullptr, nullptr, ":SOUR{ch}:VOLT {v}",
              ":SOUR{ch}:CURR {a}", ":APPL CH{ch},{v},{a}", nullptr, nullptr, ":SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kRigolDp800, countOf(kRigolDp800), {false, false, false, false, 3}},
    // Siglent SPD1000X Programming Guide: one output; its state is not read back (no query).
    {"siglent-spd1000x", "Siglent SPD1000X", "^Siglent Technologies,SPD1(168|305)X,",
     commands(nullptr, nullptr, nullptr, nullptr, "CH1:VOLT?", "CH1:CURR?", "MEAS:VOLT? CH1", "MEAS:CURR? CH1",
              nullptr, "OUTP CH1,{on}", "MODE:SET 4W|MODE:SET 2W", nullptr, nullptr, "CH1:VOLT {v}", "CH1:CURR {a}",
              nullptr, nullptr, nullptr, "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kSiglentSpd1000, countOf(kSiglentSpd1000), {false, true, false, false, 1}},
    // Siglent SPD3303X/X-E/C Programming Guide: two programmable channels named in the command.
    {"siglent-spd3303", "Siglent SPD3303X/C", "^Siglent Technologies,SPD3303(X|X-E|C),",
     commands(nullptr, nullptr, nullptr, nullptr, "CH{ch}:VOLT?", "CH{ch}:CURR?", "MEAS:VOLT? CH{ch}",
              "MEAS:CURR? CH{ch}", nullptr, "OUTP CH{ch},{on}", nullptr, nullptr, nullptr, "CH{ch}:VOLT {v}",
              "CH{ch}:CURR {a}", nullptr, nullptr, nullptr, "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kSiglentSpd3303, countOf(kSiglentSpd3303), {false, false, false, false, 2}},
    // Rohde & Schwarz HMC804x SCPI Programmers Manual: a channel is selected, then addressed.
    {"rs-hmc804x", "R&S HMC804x", "^Rohde&Schwarz,HMC804[123],",
     commands("OUTP?", nullptr, nullptr, nullptr, "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?", nullptr,
              "OUTP:CHAN {on}", nullptr, nullptr, nullptr, "VOLT {v}", "CURR {a}", nullptr, "INST:NSEL {ch}",
              "OUTP:MAST {on}", "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kRsHmc804x, countOf(kRsHmc804x), {false, false, false, true, 3}, true},
    // Rohde & Schwarz HMP2000/4000 SCPI Programmers Manual: selected channel, general output switch.
    {"rs-hmp", "R&S HMP", "^(HAMEG|ROHDE&SCHWARZ),HMP(2020|2030|4030|4040),",
     commands("OUTP:SEL?", nullptr, nullptr, nullptr, "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?", nullptr,
              "OUTP:SEL {on}", nullptr, nullptr, nullptr, "VOLT {v}", "CURR {a}", nullptr, "INST:NSEL {ch}",
              "OUTP:GEN {on}", "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, false, kRsHmp, countOf(kRsHmp), {false, false, false, true, 4}, true},
    // Rohde & Schwarz NGE100 User Manual, remote commands: selected channel.
    {"rs-nge100", "R&S NGE100", "^Rohde&Schwarz,NGE10[23]B?,",
     commands("OUTP?", nullptr, nullptr, nullptr, "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?", nullptr,
              "OUTP:STAT {on}", nullptr, nullptr, nullptr, "VOLT {v}", "CURR {a}", nullptr, "INST:NSEL {ch}",
              "OUTP:GEN {on}", "SYST:ERR?"),
     "1", "0", 3, 3, false, false, kRsNge100, countOf(kRsNge100), {false, false, false, true, 3}, true},
    // B&K Precision 9130B Series Programming Manual: selected channel; :OUTP is the switch of
    // all outputs, each channel also has its own.
    {"bk-9130", "B&K Precision 9130", "^(BK|B&K PRECISION|BK PRECISION),91(29|30)B?,",
     commands("SOUR:CHAN:OUTP:STAT?", nullptr, nullptr, nullptr, ":SOUR:VOLT?", ":SOUR:CURR?", ":MEAS:VOLT?",
              ":MEAS:CURR?", nullptr, "SOUR:CHAN:OUTP:STAT {on}", nullptr, nullptr, nullptr, ":SOUR:VOLT {v}",
              ":SOUR:CURR {a}", nullptr, ":INST:NSEL {ch}", ":OUTP {on}", "SYST:ERR?"),
     "1", "0", 3, 3, false, false, kBk9130, countOf(kBk9130), {false, false, false, true, 3}, true},
    // GW Instek PSW Series Programming Manual: one output; maxima asked of the instrument.
    {"gw-psw", "GW Instek PSW", "^GW[- ]?INSTEK,PSW[- ]?\\d",
     commands("OUTP?", nullptr, "VOLT? MAX", "CURR? MAX", "VOLT?", "CURR?", "MEAS:VOLT?", "MEAS:CURR?", nullptr,
              ":OUTP {on}", nullptr, nullptr, nullptr, "VOLT {v}", "CURR {a}", nullptr, nullptr, nullptr,
              "SYST:ERR?"),
     "ON", "OFF", 3, 3, false, true, nullptr, 0, {false, false, false, false, 1}},
    // Korad/Tenma KA3000 (not SCPI; the sigrok project's description of its protocol): no
    // terminator either way, a reply ends when the line falls quiet; fixed-width numbers; no
    // error queue and no readable output state. Chosen in the settings: its identification
    // never ends with a line feed, so it cannot be recognised before its line format is set.
    {"korad-ka3000", "Korad/Tenma KA3000", "^(KORAD|TENMA|RND|VELLEMAN)",
     commands(nullptr, nullptr, nullptr, nullptr, "VSET{ch}?", "ISET{ch}?", "VOUT{ch}?", "IOUT{ch}?", nullptr,
              "OUT1|OUT0", nullptr, nullptr, nullptr, "VSET{ch}:{v}", "ISET{ch}:{a}", nullptr, nullptr, nullptr,
              nullptr),
     "1", "0", 2, 3, false, false, kKorad, countOf(kKorad), {false, false, false, false, 1}, false, "", 40, 5, 80},
};

} // namespace

const InstrumentFamily* familyTable()
{
    return kFamilies;
}

int familyTableSize()
{
    return int(sizeof(kFamilies) / sizeof(kFamilies[0]));
}

} // namespace vd
