/*
 * Keeps element records in segments addressed by index and links them into a tree. Siblings chain
 * through nextSibling, ending in 0, while a first child's previousSibling points to the last
 * child, so LastChild and appending take one step. Reset must come before any allocation or
 * lookup. The link methods set parent and sibling links and kFirstChild but leave offsets, lengths
 * and levels to the caller; MoveChildrenUp is the exception and rewrites levels.
 */
#include "Core/Xml/OvXmlElementIndex.h"

#include <new>

void OvXmlElementIndex::Reset(uint32_t textLength)
{
    Clear();
    // One record per 64 characters plus 8, so a 6400-character text gets room for 108. Segments
    // emptied by Clear are refilled with value-initialised records, so record 0 starts zeroed.
    Grow(textLength / 64 + 8);
    count_ = 1;
}

void OvXmlElementIndex::Clear()
{
    segments_.clear();
    count_ = 0;
    capacity_ = 0;
}

void OvXmlElementIndex::Grow(uint32_t capacity)
{
    if (capacity <= capacity_) return;
    // A capacity of 70000 gives two segments of 65536 and 4464 records. Segments only grow, so
    // records already there keep their values.
    const uint32_t segments = (capacity - 1) / kSegmentSize + 1;
    segments_.resize(segments);
    for (uint32_t s = 0; s < segments; ++s) {
        const uint32_t first = s * kSegmentSize;
        const uint32_t size = capacity - first < kSegmentSize ? capacity - first : kSegmentSize;
        if (segments_[s].size() < size) segments_[s].resize(size);
    }
    capacity_ = capacity;
}

uint32_t OvXmlElementIndex::Allocate()
{
    if (count_ == 0xFFFFFFFFu) throw std::bad_alloc();
    if (count_ >= capacity_) {
        // A full index of 100 records grows by half, to 150. At least 8 records are added, and the
        // capacity never passes the 32-bit limit.
        uint32_t more = count_ / 2;
        if (more < 8) more = 8;
        if (more > 0xFFFFFFFFu - capacity_) more = 0xFFFFFFFFu - capacity_;
        Grow(capacity_ + more);
    }
    // The record is zeroed because ReleaseLast can leave an earlier record's values in this slot.
    const uint32_t index = count_++;
    (*this)[index] = OvXmlElement{};
    return index;
}

uint32_t OvXmlElementIndex::LastChild(uint32_t parent) const
{
    const uint32_t first = (*this)[parent].firstChild;
    return first ? (*this)[first].previousSibling : 0;
}

void OvXmlElementIndex::AppendChild(uint32_t parent, uint32_t child)
{
    OvXmlElement& p = (*this)[parent];
    OvXmlElement& c = (*this)[child];
    c.parent = parent;
    c.nextSibling = 0;
    if (!p.firstChild) {
        p.firstChild = child;
        c.previousSibling = child;
        c.levelFlags |= OvXmlElement::kFirstChild;
        return;
    }
    OvXmlElement& first = (*this)[p.firstChild];
    const uint32_t last = first.previousSibling;
    (*this)[last].nextSibling = child;
    c.previousSibling = last;
    c.levelFlags &= ~OvXmlElement::kFirstChild;
    first.previousSibling = child;
}

void OvXmlElementIndex::InsertFirst(uint32_t parent, uint32_t child)
{
    OvXmlElement& p = (*this)[parent];
    if (!p.firstChild) {
        AppendChild(parent, child);
        return;
    }
    OvXmlElement& c = (*this)[child];
    OvXmlElement& oldFirst = (*this)[p.firstChild];
    c.parent = parent;
    c.nextSibling = p.firstChild;
    c.previousSibling = oldFirst.previousSibling;   // the last child
    c.levelFlags |= OvXmlElement::kFirstChild;
    oldFirst.previousSibling = child;
    oldFirst.levelFlags &= ~OvXmlElement::kFirstChild;
    p.firstChild = child;
}

void OvXmlElementIndex::InsertAfter(uint32_t sibling, uint32_t child)
{
    OvXmlElement& s = (*this)[sibling];
    const uint32_t parent = s.parent;
    // Appending at the last position also updates the first child's back link. In the middle the
    // last child stays the same, so no back link changes.
    if (!s.nextSibling) {
        AppendChild(parent, child);
        return;
    }
    OvXmlElement& c = (*this)[child];
    OvXmlElement& next = (*this)[s.nextSibling];
    c.parent = parent;
    c.levelFlags &= ~OvXmlElement::kFirstChild;
    c.previousSibling = sibling;
    c.nextSibling = s.nextSibling;
    next.previousSibling = child;
    s.nextSibling = child;
}

void OvXmlElementIndex::MoveChildrenUp(uint32_t element, uint32_t keepLevels)
{
    OvXmlElement& e = (*this)[element];
    const uint32_t first = e.firstChild;
    if (!first) return;
    const uint32_t parent = e.parent;
    const uint32_t level = e.Level();
    const uint32_t last = (*this)[first].previousSibling;

    for (uint32_t child = first; child; child = (*this)[child].nextSibling) {
        OvXmlElement& c = (*this)[child];
        c.parent = parent;
        const uint32_t delta = c.Level() - level;
        c.SetLevel(level);
        if (child == keepLevels || !c.firstChild) continue;
        // The subtree moves up by the same number of levels.
        uint32_t node = c.firstChild;
        while (node) {
            OvXmlElement& n = (*this)[node];
            n.SetLevel(n.Level() - delta);
            if (n.firstChild) {
                node = n.firstChild;
                continue;
            }
            while (node != child && !(*this)[node].nextSibling) node = (*this)[node].parent;
            // After climbing to the nearest ancestor that has a next sibling, reaching child ends
            // the walk, so only that child's subtree changes.
            node = node == child ? 0 : (*this)[node].nextSibling;
        }
    }

    // Splice: element, its former children, then nothing (element was the last child of parent).
    OvXmlElement& firstChild = (*this)[first];
    // The last moved child keeps nextSibling 0 and so becomes the parent's new last child, which
    // the parent's first child must name as its back link.
    firstChild.levelFlags &= ~OvXmlElement::kFirstChild;
    firstChild.previousSibling = element;
    e.nextSibling = first;
    e.firstChild = 0;
    (*this)[(*this)[parent].firstChild].previousSibling = last;
}
