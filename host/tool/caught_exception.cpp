/*
 * Rethrows the exception currently being handled inside Caught and sorts it by kind into a type
 * name and a message. UNO exceptions give their UNO type name and Message, and bad_alloc gives a
 * fixed message. Other standard exceptions give their demangled type and what(). Anything else
 * gives the runtime's type name when it knows one. The two public functions format that pair
 * differently.
 */
#include "caught_exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

#include <com/sun/star/uno/Exception.hpp>
#include <cppuhelper/exc_hlp.hxx>

namespace tool {

namespace {

std::string Utf8(const rtl::OUString& text) { return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }

// Returns the demangled name when __cxa_demangle succeeds and the raw name otherwise. The
// unique_ptr frees demangle's buffer.
std::string Demangled(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && name ? name.get() : type.name();
}

// The type's name (empty when there is none to give) and the message.
std::pair<std::string, std::string> Caught()
{
    try
    {
        // A bare throw needs an active exception; called outside a catch block it ends the program
        // through std::terminate.
        throw;
    }
    catch (const css::uno::Exception& e)
    {
        return {Utf8(cppu::getCaughtException().getValueTypeName()), Utf8(e.Message)};
    }
    catch (const std::bad_alloc& e)
    {
        return {Demangled(typeid(e)), "out of memory"};
    }
    catch (const std::exception& e)
    {
        return {Demangled(typeid(e)), e.what()};
    }
    catch (...)
    {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? Demangled(*type) : std::string(), "an exception of an unknown kind"};
    }
}

} // namespace

// Gives "type: message", the type alone when the message is empty, or the message alone when there
// is no type.
std::string DescribeCaughtException()
{
    const auto [type, message] = Caught();
    if (type.empty())
        return message;
    return message.empty() ? type : type + ": " + message;
}

// Returns the message, or the type name when the message is empty.
std::string CaughtExceptionMessage()
{
    const auto [type, message] = Caught();
    return message.empty() ? type : message;
}

} // namespace tool
