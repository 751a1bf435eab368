// The statistics functions: a parameter list read as a list of numbers (several numbers, or one array or
// comma-separated text), handed to the body as doubles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/exec/exec_math.h"
#include "engine/exec/functions/string_functions.h"

using ZVStatisticsBody = void (*)(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                  double &r_result);

// The base of all statistics functions: it reads and converts the parameters, and a subclass adds
// nothing but its id, two error codes and a body. A body therefore sees plain doubles and not the
// form in which the script gave them.
class ZVFuncStatistics : public ZVFuncParameters
{
  public:
    // The parse code goes to the base class, while the evaluation code is kept here for Eval to
    // add when the list cannot be read.
    ZVFuncStatistics(uint32_t p_id, uint16_t p_parse_code, uint16_t p_eval_code, ZVStatisticsBody p_body)
        : ZVFuncParameters(p_id, p_parse_code, 0), m_eval_code(p_eval_code), m_body(p_body)
    {
    }
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // The numbers of the list; false (220 added) when one is not a number.
    bool EvalNumberList(ZVExecContext &x_context, std::vector<double> &r_values);

  private:
    // Added after the 220 of EvalNumberList: for ZVFuncMax a parameter that is not a number gives
    // 220, then 306.
    uint16_t m_eval_code;
    // Called without a null check, so each subclass has to pass a real function.
    ZVStatisticsBody m_body;
};

#define ZV_STATISTICS_CLASS(NAME, ID, PARSE, EVAL, BODY)                                                     \
    class NAME : public ZVFuncStatistics                                                                     \
    {                                                                                                        \
      public:                                                                                                \
        NAME() : ZVFuncStatistics(ID, PARSE, EVAL, BODY) {}                                                  \
    };


// The columns are class, id, parse error, evaluation error and body. The id must match the case in
// ZVMathFunctionCreate that makes the class, for example 121 for ZVFuncMax.
ZV_STATISTICS_CLASS(ZVFuncArithmeticMean, 6, 24, 36, ZVMathEvalArithmeticMean)
ZV_STATISTICS_CLASS(ZVFuncAverageDeviation, 10, 24, 36, ZVMathEvalAverageDeviation)
ZV_STATISTICS_CLASS(ZVFuncGeometricMean, 88, 526, 791, ZVMathEvalGeometricMean)
ZV_STATISTICS_CLASS(ZVFuncHarmonicMean, 91, 527, 792, ZVMathEvalHarmonicMean)
ZV_STATISTICS_CLASS(ZVFuncMax, 121, 239, 306, ZVMathEvalMax)
ZV_STATISTICS_CLASS(ZVFuncMedian, 125, 243, 309, ZVMathEvalMedian)
ZV_STATISTICS_CLASS(ZVFuncMin, 130, 245, 316, ZVMathEvalMin)
ZV_STATISTICS_CLASS(ZVFuncPopulationStandardDeviation, 167, 528, 793, ZVMathEvalPopulationStandardDeviation)
ZV_STATISTICS_CLASS(ZVFuncPopulationVariance, 168, 529, 794, ZVMathEvalPopulationVariance)
ZV_STATISTICS_CLASS(ZVFuncSampleStandardDeviation, 208, 400, 574, ZVMathEvalSampleStandardDeviation)
ZV_STATISTICS_CLASS(ZVFuncSampleVariance, 209, 530, 795, ZVMathEvalSampleVariance)
ZV_STATISTICS_CLASS(ZVFuncSum, 216, 408, 584, ZVMathEvalSum)
#undef ZV_STATISTICS_CLASS

ZVExpression *ZVMathFunctionCreate(uint32_t p_id);
