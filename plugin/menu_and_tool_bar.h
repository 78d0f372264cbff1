#pragma once
// CMenuAndToolBar: the plug-in's menu entry and its hidden tool-bar twin.

class CMenuAndToolBar
{
};
