#pragma once
// The score and M statistics of the retrospective cluster test: Gaussian
// kernel weights, local scores with their z-values, the moments of the
// global score and its standardisation, local M statistics from three
// residuals, and the critical values.
//
// The routines read their inputs from and leave their results in the parts
// of the program-wide state that their parameters name. Input they cannot compute on raises AppError with a
// numbered error and a description the run shows to the user; such a call
// changes no program-wide variable.


#include "stats/AppState.h"

namespace modClusterDetection {

// Kernel weights W into scoreWeights and C = W'W into weightCrossProduct
// (both 0..N by 0..N), and the E and p they were built with. With point
// data (pointDataMode set, polygonDataMode clear) regionCount and studyArea
// are first derived from pointCount and the hull of the drawn points.
void CalcScoreWeights(StudyAreaState& area, PointState& points, const SharedState& shared, RetroState& retro);
// The same kernel into mWeights.
void CalcMWeights(StudyAreaState& area, PointState& points, const SharedState& shared, RetroState& retro);

// Local scores U(i), their z-values and the global score; also the
// display copies scoreMapValues, scoreLegendValues and mapClassValues.
void CalcLocalScoreUnadjusted(const StudyAreaState& area, RetroState& retro);
void CalcLocalScoreAdjusted(const StudyAreaState& area, RetroState& retro);

// scoreDf, scoreMean and scoreVariance of the global score for the moment
// matrix A (N x N, 0-based) and expectedShare, totalCases.
void CalcScoreMoments(const StudyAreaState& area, RetroState& retro, const Matrix& A);
void CalcScoreMomentsUnadjusted(const StudyAreaState& area, RetroState& retro);
void CalcScoreMomentsAdjusted(const StudyAreaState& area, RetroState& retro);

// scoreZ and scoreChiSquare from the global score of the form.
void StandardizeScoreUnadjusted(RetroState& retro);
void StandardizeScoreAdjusted(RetroState& retro);

// Residuals of the form, localM, localMSorted and the display copies
// mMapValues, mLegendValues and mapClassValues.
void CalcLocalMPoisson(const StudyAreaState& area, RetroState& retro);
void CalcLocalMFreemanTukey(const StudyAreaState& area, RetroState& retro);
void CalcLocalMRossi(const StudyAreaState& area, RetroState& retro);

// Sorts localMSorted ascending in place and returns its element
// regionCount: the largest M(i) of the last M computation.
double GetMaxLocalM(const StudyAreaState& area, RetroState& retro);

// M* for sigma, alpha and regionCount, rounded to four decimals. Where the
// formula has no value ((1 + 0.81 sigma^2) 4 alpha / N is 0 or less, or 1
// or more: large bandwidths on few regions) the value is 0, which the
// callers take as M*, and `defined` is false. The engine tells nobody: the
// window that shows the value tells the user, with the notice below, once
// for every such value it asked for.
struct MCritical {
    double value = 0.0;
    bool defined = false;
};
MCritical GetMCritical(const StudyAreaState& area, const SharedState& shared, const RetroState& retro);
// The notice of an M* without a value: a modal box with this text and
// title, the critical icon and one OK button.
inline constexpr const char* kMCriticalNoticeText = "Error!";
inline constexpr const char* kMCriticalNoticeTitle = "Warning!";

// The chi-square critical value for alpha 0.01 or 0.05 (exact doubles),
// 0 for any other alpha. df where the value does not exist raises an error.
double GetChiSquareCritical(const double& alpha, const double& df);

// Counts a run cannot compute with: the values whose sums, squares or
// products leave the doubles in the arithmetic of some test at some
// bandwidth, found from the counts alone, before a kernel exists. The data
// inputs refuse them where they are read, naming the value, instead of
// letting a run stop later on a statistic without a finite value.
//
// What the counts decide, with T the case total and d = O - E:
// - both score statistics divide by T * T (their variance and the
//   unadjusted standardisation);
// - the unadjusted global score adds up U(i)^2, and U(i) is at most the
//   length of d (the rows of the kernel have unit length), so it stays
//   below N * sum d^2, which a kernel can come near (two tight clusters of
//   points with opposite excesses come within a factor of 2);
// - the adjusted one the same with d / sqrt(E): below N * sum d^2 / E;
// - the M statistics take 4 E + 1 (Freeman-Tukey), 3 E and E * O (Rossi).
// Counts below all of these compute at every bandwidth.
struct CountOverflow {
    enum class Cause { None, CaseTotal, Differences, Quotients, Products };
    Cause cause = Cause::None;
    // The region or point (1..N) whose value to name: for CaseTotal the one
    // with the largest observed count, else the one that holds most of the
    // sum, or whose product leaves the doubles.
    std::int32_t record = 0;
    // Whether its observed count is the value beyond reason, else its
    // expected count (or the population it is derived from).
    bool observedSide = true;
    // Whether the value is too small (an expected count far below the
    // square of its difference from the observed count), else too large.
    bool tooSmall = false;
    explicit operator bool() const noexcept { return cause != Cause::None; }
};
// O and E for regions 1..n, T their case total (n >= 1, every E > 0, all
// finite). `adjustedScore` false leaves out what only the adjusted score
// computes (Quotients): an expected count far below its difference from
// the observed count, which the other tests compute with.
CountOverflow FindCountOverflow(const DoubleArray& observed, const DoubleArray& expected, double totalCases,
                                std::int32_t n, bool adjustedScore = true);
// What the run does that leaves the doubles, for the messages: a clause
// that "which is beyond what this program can hold" may follow. `rows` names
// the N rows ("regions", "points").
std::string CountOverflowReason(CountOverflow::Cause cause, std::int32_t n, const std::string& rows);

// The matrices the engine never stores, built on request from the stored
// weights: W, W(i,j)/sqrt(E_j) (0..N by 0..N) and C, C(i,j)/sqrt(p_i p_j)
// (0..N-1 by 0..N-1), with the E and p that CalcScoreWeights read.
Matrix ScoreWeightsUnadjusted(const RetroState& retro);
Matrix ScoreWeightsAdjusted(const RetroState& retro);
Matrix MomentMatrixUnadjusted(const RetroState& retro);
Matrix MomentMatrixAdjusted(const RetroState& retro);

}  // namespace modClusterDetection
