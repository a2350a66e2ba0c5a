// The workbook layer (placeholder until the layer lands).
