function t = direct_forward(x1, x2, f)
  % The exact forward sum t_k = sum_{r,c} f(r, c) exp(-2 pi i (j x2_k/N2 + i x1_k/N1)).
  [N2, N1] = size(f);
  [c, r] = meshgrid((0:N1-1) - floor(N1/2), (0:N2-1) - floor(N2/2));
  x1 = residue(x1(:), N1);  x2 = residue(x2(:), N2);
  t = zeros(numel(x1), 1);
  for k = 1:numel(x1)
    t(k) = sum(sum(f .* exp(-2i*pi*(r*x2(k)/N2 + c*x1(k)/N1))));
  end
end
