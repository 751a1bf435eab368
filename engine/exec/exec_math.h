// The math bodies of the built-in functions: rounding, trigonometry, exponentials and logarithms, the finance
// functions, base conversion, random numbers, the statistics over lists, the bit operators and the numeric
// type tests. Results are checked as the arithmetic operators are (exec_arithmetic.h): a non-finite result
// from finite inputs fails with 153 at the function's pole, else 7 (NaN) or 152 (infinity).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

constexpr uint32_t kZVExecErrorBaseConvertDestination = 39;
constexpr uint32_t kZVExecErrorBaseConvertSource = 41;
constexpr uint32_t kZVExecErrorBaseConvertValue = 42;
constexpr uint32_t kZVExecErrorRandom = 469;

void ZVMathEvalAbs(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalTrunc(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalFloor(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalCeiling(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalRound(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalRoundToPrecision(ZVExecContext &x_context, double p_in, double p_places, double &r_out);
void ZVMathEvalStatRound(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalStatRoundToPrecision(ZVExecContext &x_context, double p_in, double p_places, double &r_out);
void ZVMathEvalSin(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalCos(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalTan(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalAsin(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalAcos(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalAtan(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalAtan2(ZVExecContext &x_context, double p_y, double p_x, double &r_out);
void ZVMathEvalExp(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalExp1(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalExp2(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalExp10(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalLn(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalLn1(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalLog2(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalLog10(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalSqrt(ZVExecContext &x_context, double p_in, double &r_out);
void ZVMathEvalAnnuity(ZVExecContext &x_context, double p_rate, double p_periods, double &r_out);
void ZVMathEvalCompound(ZVExecContext &x_context, double p_rate, double p_periods, double &r_out);
void ZVMathEvalPower(ZVExecContext &x_context, double p_left, double p_right, double &r_out);
void ZVMathEvalBaseConvert(ZVExecContext &x_context, ZVStringRef p_value, uint32_t p_source, uint32_t p_destination,
                           ZVStringRef &r_out);
// floor(r × n) + 1 with n = round(p_limit); 469 unless 1 <= n <= 2^53.
void ZVMathEvalRandom(ZVExecContext &x_context, double p_limit, double &r_out);
// The randomSeed global property (its row's accessors): setting it reseeds the generator.
void ZVEngineGetRandomSeed(ZVExecContext &x_context, void *p_target, int32_t &r_seed);
void ZVEngineSetRandomSeed(ZVExecContext &x_context, void *p_target, int32_t p_seed);
// The engine's generator: drand48's sequence, reseeded as srand48 does.
double ZVMathRandomNext();
void ZVMathRandomSeed(int32_t p_seed);

// ---- Statistics over a list of doubles; each gives 0 for an empty list.

void ZVMathEvalSum(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalArithmeticMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalAverageDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalGeometricMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalHarmonicMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalMedian(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalMin(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalMax(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalPopulationVariance(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                  double &r_out);
void ZVMathEvalPopulationStandardDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                           double &r_out);
void ZVMathEvalSampleVariance(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out);
void ZVMathEvalSampleStandardDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                       double &r_out);

// ---- Bits and numeric tests.

void ZVMathEvalBitAnd(ZVExecContext &x_context, uint32_t p_left, uint32_t p_right, uint32_t &r_out);
void ZVMathEvalBitOr(ZVExecContext &x_context, uint32_t p_left, uint32_t p_right, uint32_t &r_out);
void ZVMathEvalBitXor(ZVExecContext &x_context, uint32_t p_left, uint32_t p_right, uint32_t &r_out);
void ZVMathEvalBitNot(ZVExecContext &x_context, uint32_t p_in, uint32_t &r_out);
// Not empty and converts to a number (that holds an integer).
void ZVMathEvalIsANumber(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out);
void ZVMathEvalIsNotANumber(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out);
void ZVMathEvalIsAnInteger(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out);
void ZVMathEvalIsNotAnInteger(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out);
