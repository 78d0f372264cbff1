#pragma once
// CQuilletSearch: turns the PNG image of a selected formula into the
// formula search page in the browser. It posts the image to the formula
// image-search service over verified HTTPS, keeps the answer in a
// temporary JSON file, reads the recognised LaTeX from its "jaxLatex"
// member and opens the service's search page for it. One object serves
// one search; the caller keeps the error text of a failed transfer.

#include <cstddef>

#include <rtl/ustring.hxx>

#include <platform/win_types.h>

class CQuilletSearch
{
public:
    CQuilletSearch();
    virtual ~CQuilletSearch();

    // 0 once the search page has been handed to the browser, -1 on every
    // failure. No answer file of ours is left behind either way.
    int Search(LPCWSTR pszImagePath);

    // The text of the last failed transfer; empty when there was none.
    rtl::OUString GetErrorMessage() const;

    // Posts the image and writes the answer body into a new file at
    // pszAnswerPath, which must not exist yet. 0 or -1; a failed transfer
    // sets the error text, and so do an image that is no regular file with
    // content and a CA file setting that names no regular file, which are
    // refused before anything is made or sent.
    int UploadImage(LPCWSTR pszAnswerPath, LPCWSTR pszImagePath);

    // Writes a piece of the answer body into the answer file, `file` being
    // its FILE*; the upload's write callback hands each piece on to it
    // while the answer stays within its size cap.
    static size_t WriteResponseData(char* pData, size_t nSize, size_t nCount, void* file);

    // Reads the whole file into a new[]-allocated, NUL-terminated buffer
    // that the caller delete[]s. Returns its size; 0 when the file cannot
    // be opened, and then *ppText is not touched.
    static long ReadWholeFile(LPCWSTR pszPath, char** ppText);

    // The "jaxLatex" string of a JSON answer object. 0 or -1.
    static int ParseLatexAnswer(const char* pszJson, rtl::OUString& strFormula);

private:
    rtl::OUString m_strErrorMessage;
    // Whether UploadImage created the answer file, which only then is ours
    // to delete.
    bool m_bAnswerFileCreated = false;
};
