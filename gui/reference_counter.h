#pragma once

namespace qvx::gui {

// Kit objects are shared by reference count. An object starts with one
// reference, held by whoever made it; each further holder calls remember,
// and every holder calls forget once when done, which deletes the object
// with the last reference.
class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { ++references; }
    void forget() {
        if (--references == 0) delete this;
    }
    int getNbReference() const { return references; }

protected:
    virtual ~CReferenceCounter() = default;

private:
    int references = 1;
};

}  // namespace qvx::gui
