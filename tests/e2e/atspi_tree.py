"""The accessibility tree as the e2e scripts walk it with pyatspi."""


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    return [n for n in walk(root) if n.getRole() == role and (name is None or n.name == name)]
