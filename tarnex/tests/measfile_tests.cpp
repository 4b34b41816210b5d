// The derived measurement files: golden rows, markers, records and text twins; averaging
// and range loads, also on files with gaps and on damaged or truncated files.

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "commenttext.h"
#include "measfile_support.h"
#include "ufr_channelmess.h"

namespace fs = std::filesystem;

namespace {

// The iterator range keeps zero bytes in the string, so the result compares byte for byte with
// pieces cut from readAll.
std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
// Joins the parts in the order given, so an expected row can be written down in the order its
// fields lie in the file.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Pins the ".tc" layout by offsets. A row is 232 bytes: the second in 4 bytes, then three board
// records of 76. Behind the rows come 6 marker bytes and a block of 1624 bytes per board, which is
// 203 counts followed by 203 volumes of 4 bytes.
TEST_F(MeasfileTest, TimeCourseRowMarkerAndTrailingHistogramsAreByteExact) {
    f_settings->cb_trx2ascii->set_checked(true);
    // These values are set before writeDerived calls new_ and are expected behind the marker at
    // the end, so the test also relies on new_ leaving all_rhidraw as it is.
    slot(1).all_rhidraw.hidrawbub[3] = 7;
    slot(2).all_rhidraw.hidrawvol[202] = 0.5f;
    writeDerived({2}, [](int, int k, r_tc& r) {
        // Boards 0 and 2 deliver no record, which is why the expected row has 76 zero bytes on
        // either side of board 1.
        if (k != 1) return false;
        r.typ = 1;
        r.rnr = {4, 5, 1};
        r.rbub = {3, 0.5f, 1, 2, -1, 0};
        r.sum_num = 10;
        r.rflow.flow = 0;
        return true;
    });
    const std::string tc = dat + ".tc";
    const auto start = size_t(headerEnd(tc));
    const std::string all = readAll(tc);
    // Second 0 has an empty row (the row being built starts at 0), then second 2.
    ASSERT_EQ(all.size(), start + 2 * 232 + 6 + 3 * 1624);
    EXPECT_EQ(all.substr(start, 232), std::string(232, '\0'));
    // The 76 bytes are a head of 8, ten floats and 28 zeros. The head holds rnr as 4, 5, 1, then
    // typ 1, then the time 2 as a little-endian 32-bit number. The tenth float is sum_num.
    const Bytes board1 = cat({{4, 5, 1, 1, 2, 0, 0, 0},
                              f32(3),
                              f32(0.5f),
                              f32(1),
                              f32(2),
                              f32(-1),
                              f32(0),
                              f32(0),
                              f32(0),
                              f32(0),
                              f32(10),
                              Bytes(28, 0)});
    EXPECT_EQ(all.substr(start + 232, 232),
              str(cat({{2, 0, 0, 0}, Bytes(76, 0), board1, Bytes(76, 0)})));
    const size_t tail = start + 464;
    EXPECT_EQ(all.substr(tail, 6), str({0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE}));
    EXPECT_EQ(all.substr(tail + 6 + 1624 + 12, 4), str(f32(7)));  // board 1, class 3
    // 812 is 203 * 4 and steps over the counts of board 2; index 202 is then the last of its
    // volumes.
    EXPECT_EQ(all.substr(tail + 6 + 2 * 1624 + 812 + 202 * 4, 4),
              str(f32(0.5f)));  // board 2 volumes
    // The header ends with the duration.
    o_header h;
    ASSERT_TRUE(h.fopen(tc));
    int pos = 0;
    EXPECT_EQ(h.get_value(pos, "Duration"), 2);
    EXPECT_EQ(h.get_value(pos, "Thresh disp"), 20);
    // The text twin: one line per row with the titles.
    const std::string twin = readAll(tc + ".txt");
    // A title block runs straight into its first value: "scat3;0.50" is the title scat, then num 3
    // and vol 0.50, and "r310" ends in the sum_num of 10. The twin also orders rnr differently
    // from the row: {4, 5, 1} appears as 5;4.
    EXPECT_NE(
        twin.find(
            "2;devid,chanr,typ,time5;4;1;2;num,vol,over,acc,doppler,scat3;0.50;1;2.0;-1.0;0.0;"
            "sum_num,sum_vol.sum_over,t_stm,t_probe, mean_flow,fails,r310;0;0;0;0;0;0;0;"),
        std::string::npos)
        << twin;
    EXPECT_EQ(std::count(twin.begin(), twin.end(), '\n'), 2);
}

// The typ of a record picks the fields printed: 1 gives the bubble values, 2 the flow values.
// 1234.5 has four digits before the point and stays plain as 1234.50, while 123456 becomes
// 1.235E+05. 99999 also needs the exponent and rounds up to 1.000E+05.
TEST_F(MeasfileTest, TwinValuesWithMoreDigitsThanThePrecisionTakeTheExponentForm) {
    r_zeilertc row;
    t_filertc::clear_zeile(row);
    row.sectime = 7;
    row.rtcarr[0].typ = 1;
    row.rtcarr[0].rbub.num = 123456;
    row.rtcarr[0].rbub.vol = 1234.5f;
    row.rtcarr[1].typ = 2;
    row.rtcarr[1].rflow.flow = 12.345f;
    row.rtcarr[2].sum_vol = 99999;
    const std::string line = t_filertc::twinline(row);
    EXPECT_NE(line.find("num,vol,over,acc,doppler,scat1.235E+05;1234.50;0;"), std::string::npos)
        << line;
    EXPECT_NE(line.find("flow, anz_ok,sensor_bub12.35;0;0;"), std::string::npos) << line;
    EXPECT_NE(line.find("mean_flow,fails,r30;1.000E+05;0;"), std::string::npos) << line;
}

// Follows one second of fine counts into the ".his" row, the totals in memory and the ".his2000"
// file. Ten fine classes make one coarse class, so index 9 falls into class 0, 10 into class 1 and
// 100 into class 10.
TEST_F(MeasfileTest, HistogramRowsWholeCountsUnroundedVolumesAndTheirTwins) {
    f_settings->cb_trx2ascii->set_checked(true);
    trx->duration = 5;
    ASSERT_EQ(fileconvert->new_(dat), 0);
    probe(0).probesize = 4;  // over-range from 1230
    auto& hs = slot(0).vex->hisec;
    hs[9] = 1;
    hs[10] = 1;
    hs[1500] = 2;  // over range
    hs[ut_quen::his_over] = 3;
    // A fractional count shows where rounding happens: the row's count becomes 3, while its volume
    // and the ".his2000" value still use 2.6.
    slot(2).vex->hisec[100] = 2.6f;
    ASSERT_EQ(fileconvert->add_hst(5), 0);
    EXPECT_EQ(slot(0).vex->hisec[9], 0);  // cleared for the next second
    EXPECT_EQ(slot(0).hiall[9], 1);
    // The 2 counts at index 1500 are gathered at index 2001. The 3 from his_over are not part of
    // this value, but they do enter hidrawbub[201] below.
    EXPECT_EQ(slot(0).hiall[2001], 2);
    EXPECT_EQ(slot(0).all_rhidraw.hidrawbub[201], 5);  // 2 over range + the second's 3
    ASSERT_EQ(fileconvert->tfilehst2000->save(), 0);
    ASSERT_EQ(fileconvert->add_rtc(5, 0), 0);
    fileconvert->close();
    const std::string his = dat + ".his";
    const auto start = size_t(headerEnd(his));
    const std::string all = readAll(his);
    // The row of second 5, then the extra empty row of second 6 that close writes.
    ASSERT_EQ(all.size(), start + 2 * 4876);
    // Unlike the blocks at the end of a ".tc", the row holds the counts of all three boards first
    // and then the volumes of all three, which start at 4 + 3 * 203 * 4 = 2440.
    const std::string row = all.substr(start, 4876);
    EXPECT_EQ(row.substr(0, 4), str({5, 0, 0, 0}));
    EXPECT_EQ(row.substr(4 + 0 * 4, 4), str(f32(1)));               // class 0
    EXPECT_EQ(row.substr(4 + 1 * 4, 4), str(f32(1)));               // class 1
    // The row carries the 2 over-range counts alone, without the 3 from his_over that all_rhidraw
    // includes.
    EXPECT_EQ(row.substr(4 + 201 * 4, 4), str(f32(2)));             // over range
    EXPECT_EQ(row.substr(4 + (2 * 203 + 10) * 4, 4), str(f32(3)));  // board 2: 2.6 rounded
    // Volume of a sphere of diameter 10, pi / 6 * d^3, scaled by 1e-6: about 0.000524. The
    // diameter is the fine index 10, not the coarse class 1 in which the volume is stored.
    const float vol10 = float(std::numbers::pi / 6.0 * 10.0 * 10.0 * 10.0 * 1e-6);
    EXPECT_EQ(row.substr(2440 + 1 * 4, 4), str(f32(vol10)));
    const float vol100 =
        float(double(2.6f) * (std::numbers::pi / 6.0 * 100.0 * 100.0 * 100.0 * 1e-6));
    EXPECT_EQ(row.substr(2440 + (2 * 203 + 10) * 4, 4), str(f32(vol100)));  // not rounded
    EXPECT_EQ(all.substr(start + 4876, 4876), str(cat({{6, 0, 0, 0}, Bytes(4872, 0)})));
    const std::string twin = readAll(his + ".txt");
    // rfind with position 0 can match only at the very start, so this is a "begins with" check.
    EXPECT_EQ(twin.rfind("5;0;numin, numover, volin, volover;1;2;0.00;", 0), 0u)
        << twin.substr(0, 80);
    EXPECT_NE(twin.find(";hst;1;1;0;"), std::string::npos);
    // The whole-measurement file: three blocks of 2011 values.
    const std::string h2000 = readAll(dat + ".his2000");
    const auto s2 = size_t(headerEnd(dat + ".his2000"));
    ASSERT_EQ(h2000.size(), s2 + 3 * 8044);
    // This file keeps the fine index, so index 9 lies 9 * 4 bytes into its board's block; a block
    // is 2011 * 4 = 8044 bytes.
    EXPECT_EQ(h2000.substr(s2 + 9 * 4, 4), str(f32(1)));
    EXPECT_EQ(h2000.substr(s2 + 2 * 8044 + 100 * 4, 4), str(f32(2.6f)));
    EXPECT_EQ(h2000.substr(s2 + 8044, 8044), std::string(8044, '\0'));
    const std::string twin2000 = readAll(dat + ".his2000.txt");
    EXPECT_EQ(twin2000.rfind("x;CH1;CH2;CH3\r\n0;0;0;0;\r\n", 0), 0u);
    EXPECT_NE(twin2000.find("\r\n9;1;0;0;\r\n"), std::string::npos);
}

// A comment record is 140 bytes, and the file has no header, so two records give exactly 280. The
// second comes from the argument of add, not from the 0 in rwarning.
TEST_F(MeasfileTest, CommentRecordsAndTheirTwinLines) {
    f_settings->cb_trx2ascii->set_checked(true);
    ASSERT_EQ(fileconvert->new_(dat), 0);
    // 90061 is 86400 + 3600 + 60 + 1, so it prints as 01:01:01:01 and is stored as CD 5F 01 00.
    slot(1).rwarning = {0, true, 1, "Ab", "hello"};
    fileconvert->tfilecmt->add(90061, slot(1));
    slot(0).rwarning = {0, false, 3, "Co1", "a comment for all boards!"};
    fileconvert->tfilecmt->add(5, slot(0));
    fileconvert->close();
    const std::string all = readAll(dat + ".cmt");
    ASSERT_EQ(all.size(), 280u);
    // After the second come the board, the length 2 with a short text field of 3 bytes, then the
    // length 5 and the text. Zeros fill the rest of the record.
    Bytes rec =
        cat({{0xCD, 0x5F, 0x01, 0x00, 1, 2, 'A', 'b', 0, 5}, Bytes{'h', 'e', 'l', 'l', 'o'}});
    rec.resize(140, 0);
    EXPECT_EQ(all.substr(0, 140), str(rec));
    // The record has no flag of its own for warnings: 255 in the board byte stands for a comment.
    // The 3 given as bid therefore shows in the twin but is lost on reading back.
    EXPECT_EQ(uint8_t(all[140 + 4]), 255);
    EXPECT_EQ(
        readAll(dat + ".cmt.txt"),
        "01:01:01:01\t1\tAb\thello\t\r\n00:00:00:05\t3\tCo1\ta comment for all boards!\t\r\n");
    // Read back: the warning keeps board 1, the comment has no board.
    ASSERT_EQ(fileconvert->open(dat) & 8, 0);
    r_warning w;
    ASSERT_TRUE(fileconvert->tfilecmt->getline(w));
    EXPECT_EQ(w.xtime, 90061);
    EXPECT_TRUE(w.warn);
    EXPECT_EQ(w.bid, 1);
    ASSERT_TRUE(fileconvert->tfilecmt->getline(w));
    EXPECT_FALSE(w.warn);
    EXPECT_EQ(w.bid, 255);
    EXPECT_EQ(w.txt, "a comment for all boards!");
    EXPECT_FALSE(fileconvert->tfilecmt->getline(w));
    fileconvert->close();
    // A second that a float does not hold exactly, or a negative one, is unreadable.
    for (const Bytes& second : {Bytes{0xC0, 0xFF, 0xFF, 0x7F}, Bytes{0x01, 0x00, 0x00, 0x01},
                                Bytes{0xFB, 0xFF, 0xFF, 0xFF}}) {
        // The three patterns are 2147483584, where floats lie 128 apart, 16777217, which is 2^24 +
        // 1, and -5. The bad record ends the reading with false, yet load_all still returns 0.
        std::string patched = all;
        for (size_t i = 0; i < 4; ++i) patched[i] = char(second[i]);
        writeAll(dat + ".cmt", patched);
        ASSERT_EQ(fileconvert->open(dat) & 8, 0);
        EXPECT_FALSE(fileconvert->tfilecmt->getline(w));
        EXPECT_EQ(fileconvert->tfilecmt->load_all(nullptr), 0);
        fileconvert->close();
    }
}

// The callback accepts every slot and leaves the record as writeDerived prepared it, since only
// the existence of the files matters.
TEST_F(MeasfileTest, WithoutTheAsciiSwitchNoTwinIsWritten) {
    writeDerived({0, 1}, [](int, int, r_tc&) { return true; });
    for (const char* ext : {".tc", ".his", ".his2000", ".cmt"}) {
        EXPECT_TRUE(fs::exists(dat + ext)) << ext;
        EXPECT_FALSE(fs::exists(dat + ext + ".txt")) << ext;
    }
}

// Both sides of the steps at 10800, 21600 and 324000 are pinned. The step to 30 is fixed only as
// lying above 50000 and at most at 108000, the step to 120 as lying between 400000 and 700000.
TEST_F(MeasfileTest, SecondsPerPointFollowTheSteps) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 1},       {10799, 1},   {10800, 2},   {21599, 2},   {21600, 5},   {50000, 5},
        {108000, 30}, {323999, 30}, {324000, 60}, {400000, 60}, {700000, 120}};
    for (auto [duration, expected] : cases)
        EXPECT_EQ(t_filertc::calc_meandauer(duration), expected) << duration;
}

// In the second row num is missing, so its doppler of 3 is not counted either: the bubble values
// depend on num. The flow is judged by itself and counts its 2. get_sum hands out the sums and
// also resets the counters, as the last check shows.
TEST_F(MeasfileTest, StatisticsSkipTheMissingValueMarkers) {
    o_tcstatzeile st;
    r_zeilertc row;
    t_filertc::clear_zeile(row);
    row.rtcarr[0].rbub.num = 4;
    row.rtcarr[0].rbub.doppler = std::nanf("");
    row.rtcarr[0].rflow.flow = ut_quen::nanflow;
    st.add(row);
    row.rtcarr[0].rbub.num = ut_quen::nanbub;
    row.rtcarr[0].rbub.doppler = 3;
    row.rtcarr[0].rflow.flow = 2;
    st.add(row);
    EXPECT_EQ(st.meanarr[0].num.Count(), 1);
    EXPECT_EQ(st.meanarr[0].doppler.Count(), 0);
    EXPECT_EQ(st.meanarr[0].flow.Count(), 1);
    r_zeilertc sum;
    st.get_sum(sum);
    EXPECT_EQ(sum.rtcarr[0].rbub.num, 4);
    EXPECT_EQ(sum.rtcarr[0].rflow.flow, 2);
    EXPECT_EQ(st.meanarr[0].num.Count(), 0);
}

TEST_F(MeasfileTest, LoadingSizesThePointsByTheDuration) {
    // Both ends of the measurement get a point: 3600 / 1 + 1 = 3601 and 11000 / 2 + 1 = 5501.
    for (auto [duration, md, points] : {std::tuple{3600, 1, 3601}, {11000, 2, 5501}}) {
        std::vector<int> secs;
        for (int s = 0; s <= duration; ++s) secs.push_back(s);
        writeDerived(secs, [](int s, int k, r_tc& r) {
            r.typ = 1;
            r.rbub.num = float(k + 1);
            r.rbub.doppler = float(s % 7);
            return true;
        });
        ASSERT_EQ(fileconvert->open(dat), 0);
        ASSERT_EQ(fileconvert->tfilertc->load_all(), 0);
        fileconvert->close();
        EXPECT_EQ(meandauer, md);
        EXPECT_EQ(tc_anz, points);
        EXPECT_EQ(trx->duration, duration);
        EXPECT_EQ(slot(2).vtime[size_t(points - 1)], float(duration));
        // Board 1 reports 2 in each second from 0 to the duration inclusive, so 3600 seconds add
        // up to 2 * 3601 = 7202.
        EXPECT_EQ(slot(1).rtc.sum_num, 2.0f * float(duration + 1));
        EXPECT_EQ(slot(0).vnum[10], 1);
    }
}

// A duration of 50000 gives 5 seconds per point. Because num equals the second, a mean tells which
// rows went into it: point 3 covers 15 to 19, whose mean is 17.
TEST_F(MeasfileTest, WindowsOfFiveAverageTheirRowsAtTheWindowStart) {
    std::vector<int> secs;
    for (int s = 0; s <= 50000; s += 1) secs.push_back(s);
    writeDerived(secs, [](int s, int k, r_tc& r) {
        if (k != 0) return false;
        r.typ = 1;
        r.rbub.num = float(s);
        r.rbub.acc = 10;
        return true;
    });
    ASSERT_EQ(fileconvert->open(dat), 0);
    ASSERT_EQ(fileconvert->tfilertc->load_all(), 0);
    fileconvert->close();
    ASSERT_EQ(meandauer, 5);
    // Point 0 is built when second 5 is read: the mean of 0..4 at second 0.
    EXPECT_EQ(slot(0).vtime[0], 0);
    EXPECT_EQ(slot(0).vnum[0], 2);
    EXPECT_EQ(slot(0).vtime[3], 15);
    EXPECT_EQ(slot(0).vnum[3], 17);
    EXPECT_EQ(slot(0).vacc[3], 10);
    // Boards without records get the empty records in the other channels.
    EXPECT_EQ(slot(1).vnum[3], 0);
}

TEST_F(MeasfileTest, RangeLoadsAfterGapsAndOnDamagedFiles) {
    // Seconds with data only every tenth second: the estimate from the second passes the rows.
    std::vector<int> secs;
    for (int s = 0; s <= 2000; s += 10) secs.push_back(s);
    writeDerived(secs, [](int s, int k, r_tc& r) {
        r.typ = 1;
        r.rbub.num = float(k + 1);
        r.rbub.acc = float(s);
        r.rflow.flow = 0;
        return true;
    });
    ASSERT_EQ(fileconvert->open(dat), 0);
    t_filertc& tc = *fileconvert->tfilertc;
    // Both ends of a range belong to it: 1500 to 1600 holds 11 rows, and board 1 sums 2 from each
    // to 22. Between two rows, as in 1501 to 1509, num becomes the missing value marker instead of
    // 0.
    for (auto [from, to, count] :
         {std::tuple{1500, 1600, 11}, {1995, 2000, 1}, {0, 0, 1}, {1501, 1509, 0}}) {
        ASSERT_EQ(tc.load_range(from, to), 0) << from;
        EXPECT_EQ(slot(1).rtc.rbub.num, count ? 2.0f * float(count) : ut_quen::nanbub) << from;
    }
    // A range wholly behind the last row is no error, it merely finds nothing.
    EXPECT_EQ(tc.load_range(3000, 4000), 0);
    EXPECT_EQ(slot(0).rtc.rbub.num, ut_quen::nanbub);
    fileconvert->close();
    // A range on a ".his" whose last row is cut in half.
    const std::string his = dat + ".his";
    fs::resize_file(his, fs::file_size(his) - 100);
    ASSERT_EQ(fileconvert->open(dat), 0);
    for (auto [from, to] : {std::pair{1000, 1000}, {1990, 5000}, {0, 20}}) {
        const int32_t r = fileconvert->tfilehst->load_range(from, to);
        // Either result is accepted; what counts is that the load comes back with one of the two,
        // whether or not its range reaches the cut row.
        EXPECT_TRUE(r == 0 || r == 2) << from;
    }
    fileconvert->close();
    // A ".tc" cut inside its trailing histograms still opens; one cut in its rows has no marker.
    const std::string tcname = dat + ".tc";
    // The tail is 6 + 3 * 1624 = 4878 bytes, so losing 500 leaves the marker in place. The 5000
    // taken next make 5500 in all, which removes the tail and 622 bytes of rows.
    fs::resize_file(tcname, fs::file_size(tcname) - 500);
    EXPECT_EQ(fileconvert->open(dat), 0);
    fileconvert->close();
    fs::resize_file(tcname, fs::file_size(tcname) - 5000);
    EXPECT_EQ(fileconvert->open(dat), 2);
    EXPECT_EQ(fileconvert->tfilertc->posiend, 0);
    EXPECT_EQ(fileconvert->tfilertc->load_all(), 20);
    EXPECT_EQ(fileconvert->tfilertc->load_range(10, 20), 1);
    fileconvert->close();
}

TEST_F(MeasfileTest, ARangesStatisticsGoToTheLabelsOfTheQuantityEachFrameShows) {
    std::vector<int> secs;
    for (int s = 0; s <= 100; ++s) secs.push_back(s);
    writeDerived(secs, [](int, int k, r_tc& r) {
        r.typ = 1;
        r.rbub.num = float(k + 1);
        r.rbub.acc = float(10 * (k + 1));
        return true;
    });
    // Slot A shows the number, B the accuracy, C a quantity without statistics.
    std::array<Tfr_channelmess*, 3> frames{};
    for (int k = 0; k < 3; ++k) {
        frames[size_t(k)] = channel_frame(slot(k));
        ASSERT_NE(frames[size_t(k)], nullptr);
        // The numbers select the quantity a frame shows, in the order of the slots.
        frames[size_t(k)]->aktscopechannel = std::array{0, 6, 4}[size_t(k)];
        // A dash in both labels tells a label that was left alone from one that was written.
        frames[size_t(k)]->l_icon1->SetCaption("-");
        frames[size_t(k)]->l_icon2->SetCaption("-");
    }
    ASSERT_EQ(fileconvert->open(dat), 0);
    ASSERT_EQ(fileconvert->tfilertc->load_range(10, 19), 0);
    fileconvert->close();
    // Seconds 10 to 19 are ten rows. Board 0 has num 1, giving the sum 10.0 and the mean 1.00;
    // board 1 has acc 20, giving 200.0 and 20.00.
    const std::array<std::pair<std::string, std::string>, 3> shown = {
        std::pair{"10.0", "1.00"}, {"200.0", "20.00"}, {"-", "-"}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(frames[k]->l_icon1->Caption(), shown[k].first) << k;
        EXPECT_EQ(frames[k]->l_icon2->Caption(), shown[k].second) << k;
    }
}

TEST_F(MeasfileTest, HistogramStartSearchOnFewRows) {
    for (int rows : {0, 1, 2, 3}) {
        trx->duration = rows;
        ASSERT_EQ(fileconvert->new_(dat), 0);
        // Adds one row fewer than wanted, as close supplies the last. With rows 0 and 1 nothing is
        // added here, so both end with a single row.
        for (int s = 0; s + 1 < rows; ++s) {
            slot(0).vex->hisec[20] = float(s + 1);
            ASSERT_EQ(fileconvert->add_hst(s), 0);
        }
        fileconvert->close();  // adds the last row
        ASSERT_EQ(fileconvert->open(dat), 0);
        t_filehst& h = *fileconvert->tfilehst;
        const int32_t n = h.rowcount();
        EXPECT_EQ(n, std::max(rows, 1));
        // Includes seconds before the first and after the last row. The position found must still
        // be at or behind the start of the data and on a row boundary.
        for (int s : {-5, 0, 1, 2, 50}) {
            const int32_t at = h.find_start(s);
            ASSERT_GE(at, h.posistart) << rows << " " << s;
            EXPECT_EQ((at - h.posistart) % h.soz, 0);
        }
        EXPECT_EQ(h.load_range(0, 0), 0);
        if (rows >= 2) {
            // Second 0 counted 1 at fine index 20, which is coarse class 2. With fewer than two
            // rows that second was never filled.
            EXPECT_EQ(slot(0).sel_rhidraw.hidrawbub[2], 1);
        }
        fileconvert->close();
    }
}

TEST_F(MeasfileTest, CommentListsSkipBreaksRepeatsAndDamagedLengths) {
    trx->duration = 100;
    meandauer = 5;
    ASSERT_EQ(fileconvert->new_(dat), 0);
    const auto add = [&](int s, uint8_t bid, bool warn, const std::string& shrt,
                         const std::string& txt) {
        // Slot 0 writes them all; the board of a warning comes from bid, not from the slot.
        slot(0).rwarning = {0, warn, bid, shrt, txt};
        fileconvert->tfilecmt->add(s, slot(0));
    };
    add(3, 0, false, "Co1", "first");
    add(3, 0, false, "Co1", "first");
    add(12, 1, true, "W", bubbreakwarn);
    add(40, 2, true, "W", "probe off");
    add(200, 0, false, "Co2", "after the end");
    fileconvert->close();
    // A damaged length byte in the last record cannot reach past its field.
    std::string all = readAll(dat + ".cmt");
    // Byte 9 of the fifth record is the length of its text.
    all[4 * 140 + 9] = char(250);
    writeAll(dat + ".cmt", all);
    ASSERT_EQ(fileconvert->open(dat) & 8, 0);
    ui::TMemo memo(nullptr);
    memo.Lines().Add("");
    memo.Lines().Add("x");
    ASSERT_EQ(fileconvert->tfilecmt->load_all(&memo), 0);
    std::vector<std::string> lines;
    // The two lines already in the memo stay, so the comments start at index 2. The repeat, the
    // break warning and the record at 200, behind the duration of 100, are left out.
    for (int i = 2; i < memo.Lines().Count(); ++i) lines.push_back(memo.Lines()[i]);
    EXPECT_EQ(lines, (std::vector<std::string>{"00:00:03  -  Co1  -  first",
                                               "00:00:40  -  W2  -  probe off"}));
    // Without a memo the comments go to the comment window at whole points.
    ASSERT_EQ(fileconvert->tfilecmt->load_all(nullptr), 0);
    EXPECT_TRUE(f_comments->write_memo);
    // Second 40 at 5 seconds per point is point 8.
    EXPECT_EQ(slot(2).vwarnx0[8], 8.0f - 3.0f * float(slot(2).vex->rnr.chanr));
    // A range of 0 seconds lists the meandauer seconds from its start.
    ASSERT_EQ(fileconvert->tfilecmt->load_range(0, 0, &memo), 0);
    // Entries of a range start at index 4 and replace those of the previous load. The repeat at
    // second 3 is skipped here too.
    EXPECT_EQ(memo.Lines().Count(), 5);
    EXPECT_EQ(memo.Lines()[4], "Co1: first");
    ASSERT_EQ(fileconvert->tfilecmt->load_range(10, 45, &memo), 0);
    // Unlike load_all, a range lists the break warning, and below also the record behind the end
    // of the measurement.
    EXPECT_EQ(memo.Lines()[4], bubbreakwarn);
    EXPECT_EQ(memo.Lines()[5], "W" + std::to_string(slot(2).vex->rnr.chanr + 1) + ": probe off");
    EXPECT_EQ(fileconvert->tfilecmt->load_range(150, 250, &memo), 0);
    EXPECT_EQ(memo.Lines().Count(), 5);
    // The length of 250 is held to 25 characters, so the 13 of "after the end" are followed by 12
    // more bytes of the record.
    EXPECT_EQ(memo.Lines()[4].size(), std::string("Co2: ").size() + 25);
    fileconvert->close();
}
