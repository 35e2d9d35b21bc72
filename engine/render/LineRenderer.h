#pragma once
// Lines through a list of points (in the object's space or the world's), and trails that record
// where their object has been on the game clock.
#include <vector>

#include "engine/render/Renderer.h"

namespace Engine {

enum class LineAlignment { View, TransformZ };
enum class LineTextureMode { Stretch, Tile, DistributePerSegment, RepeatPerSegment };

// What lines and trails share: widths and colours from the start of the line to its end.
class LineStyle {
 public:
  float StartWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float EndWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  float WidthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
  // Width at t in 0..1 along the line, multiplier included.
  float WidthAt(float t) const { return Mathf::Lerp(startWidth_, endWidth_, t) * widthMultiplier_; }
  Color StartColor() const { return startColor_; }
  void SetStartColor(Color c) { startColor_ = c; }
  Color EndColor() const { return endColor_; }
  void SetEndColor(Color c) { endColor_ = c; }
  Color ColorAt(float t) const { return Color::Lerp(startColor_, endColor_, t); }
  LineAlignment Alignment() const { return alignment_; }
  void SetAlignment(LineAlignment a) { alignment_ = a; }
  LineTextureMode TextureMode() const { return textureMode_; }
  void SetTextureMode(LineTextureMode m) { textureMode_ = m; }

 private:
  float startWidth_ = 1, endWidth_ = 1, widthMultiplier_ = 1;
  Color startColor_ = Color::White(), endColor_ = Color::White();
  LineAlignment alignment_ = LineAlignment::View;
  LineTextureMode textureMode_ = LineTextureMode::Stretch;
};

class LineRenderer : public Renderer, public LineStyle {
 public:
  int PositionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at the origin; a negative count counts as 0.
  void SetPositionCount(int count);
  // Out of range: logged, nothing set (or the origin read).
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  // Sets the count to the list's length too.
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  // Points are world positions (true, the default) or in the object's own space.
  bool UseWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }
  bool Loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  // A point in world space, whichever space the points are kept in.
  Vector3 WorldPosition(int index) const;

  Bounds bounds() const override;

 private:
  std::vector<Vector3> positions_;
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

class TrailRenderer : public Renderer, public LineStyle {
 public:
  // Seconds a recorded point lives.
  float Lifetime() const { return lifetime_; }
  void SetLifetime(float seconds) { lifetime_ = seconds; }
  // A new point is recorded once the object has moved this far from the last one.
  float MinVertexDistance() const { return minVertexDistance_; }
  void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
  // While off, no points are added; the recorded ones still age away.
  bool Emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }
  void Clear() { points_.clear(); }

  int PositionCount() const { return static_cast<int>(points_.size()); }
  // Oldest first; the origin when out of range.
  Vector3 GetPosition(int index) const;
  // Ages the points by dt, drops the expired ones and records the object's position. The render
  // system calls it each frame with the game frame time.
  void Advance(float dt);

  Bounds bounds() const override;

 private:
  struct Point {
    Vector3 position;
    float age;
  };
  std::vector<Point> points_;
  float lifetime_ = 5;
  float minVertexDistance_ = 0.1f;
  bool emitting_ = true;
};

}  // namespace Engine
