/*
 * Turns the platform's run-time failures into thrown AppError values, each with a fixed number, a
 * standard description and a source. It also wraps double arithmetic so that a NaN or infinite
 * result raises one of those errors instead of being returned. Each checked helper first tests its
 * own domain, then passes the raw result through checkedFinite. systemErrorText gives the C
 * locale's words for an errno value.
 */
#include "platform/Error.h"

#include <locale.h>
#include <string.h>

#include <cmath>

#include "platform/Format.h"

void raiseOverflow(const std::string& source) {
    throw AppError(RuntimeErrors::Overflow, "Overflow", source);
}
void raiseDivisionByZero(const std::string& source) {
    throw AppError(RuntimeErrors::DivisionByZero, "Division by zero", source);
}
void raiseSubscriptOutOfRange(const std::string& source) {
    throw AppError(RuntimeErrors::SubscriptOutOfRange, "Subscript out of range", source);
}
void raiseInvalidArgument(const std::string& source) {
    throw AppError(RuntimeErrors::InvalidArgument, "Invalid procedure call or argument", source);
}
void raiseInvalidArgument(const std::string& source, const std::string& description) {
    throw AppError(RuntimeErrors::InvalidArgument, description, source);
}
void raiseOutOfMemory(const std::string& source, const std::string& description) {
    throw AppError(RuntimeErrors::OutOfMemory, description, source);
}

void raiseFileNotFound(const std::string& path) {
    throw AppError(RuntimeErrors::FileNotFound, "File not found: " + path, path);
}
void raisePathFileAccess(const std::string& path, const std::string& why) {
    throw AppError(RuntimeErrors::PathFileAccess,
                   "Path/File access error: " + path + (why.empty() ? "" : " (" + why + ")"), path);
}

// NaN is tested first because isinf is false for it: an infinity raises 6, a NaN raises 5.
double checkedFinite(double value, const char* source) {
    if (std::isnan(value)) raiseInvalidArgument(source);
    if (std::isinf(value)) raiseOverflow(source);
    return value;
}

double checkedDivide(double numerator, double denominator, const char* source) {
    if (denominator == 0.0) {
        // 0 / 0 is an invalid operation; x / 0 a division by zero.
        if (numerator == 0.0 || std::isnan(numerator)) raiseInvalidArgument(source);
        raiseDivisionByZero(source);
    }
    return checkedFinite(numerator / denominator, source);
}

double checkedSqrt(double value, const char* source) {
    // The negated comparison also catches NaN, for which every comparison is false, so NaN raises
    // 5.
    if (!(value >= 0.0)) raiseInvalidArgument(source);
    return checkedFinite(std::sqrt(value), source);
}

double checkedLog(double value, const char* source) {
    if (!(value > 0.0)) raiseInvalidArgument(source);
    return checkedFinite(std::log(value), source);
}

double checkedExp(double value, const char* source) {
    // The argument is checked before exp as well, so exp(-inf) raises 6 rather than returning 0.
    return checkedFinite(std::exp(checkedFinite(value, source)), source);
}

std::string systemErrorText(int err) {
    // Made once and never freed: the "C" locale object every call reads.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // If the C locale cannot be made, the text is just the number, such as "system error 13".
    if (c == static_cast<locale_t>(nullptr)) return "system error " + integerText(err);
    return ::strerror_l(err, c);
}
